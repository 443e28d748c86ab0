/*
 * Computes where each name goes on the screen and how far paging moves. Nothing is kept between
 * calls: the caller holds the offset of the page's first name and passes it in with the name
 * count.
 */
#include "main/logic/directory_pages.h"

#include <algorithm>

namespace qb::qxmain {
namespace {

constexpr int kRenameColumns[kRenamePerRow] = {1, 16, 32, 47, 64};

}  // namespace

int directory_page_size(bool detail) {
    return detail ? kDetailPageSize : kBriefPageSize;
}

CellPosition directory_position(bool detail, int k) {
    if (detail) return {5 + k, 10};
    // Names run down a column before moving right: k = 20 lands on row 3 + 2 = 5, column 1 + 12 =
    // 13.
    return {3 + k % kBriefRowsPerColumn, 1 + kBriefColumnStep * (k / kBriefRowsPerColumn)};
}

CellPosition rename_position(int k) {
    return {3 + k / kRenamePerRow, kRenameColumns[k % kRenamePerRow]};
}

int names_on_page(int count, int offset, int page_size) {
    // An offset at or past the count gives 0, not a negative number.
    return std::clamp(count - offset, 0, page_size);
}

bool has_page_before(int offset) {
    return offset > 0;
}

bool has_page_after(int count, int offset, int page_size) {
    return offset + page_size < count;
}

int page_back(int offset, int page_size) {
    return std::max(0, offset - page_size);
}

int page_ahead(int count, int offset, int page_size) {
    return has_page_after(count, offset, page_size) ? offset + page_size : offset;
}

int rename_page_ahead(int count, int offset) {
    // Unlike page_ahead, an offset equal to the count is accepted: 100 names allow a move from 0
    // to 100, 99 names do not.
    int next = offset + kRenamePageSize;
    return next > count ? offset : next;
}

}  // namespace qb::qxmain
