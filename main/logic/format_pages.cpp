/*
 * Works out which fields a page shows from the number of its first field, which the caller keeps.
 */
#include "main/logic/format_pages.h"

#include <algorithm>

namespace qb::qxmain {

FieldPage field_page(int first, int field_count) {
    while (first > field_count && first > kFormatPageSize) first -= kFormatPageSize;
    first = std::max(first, 1);
    // With 20 fields, first = 31 has stepped back to 16, giving 16 to 20; with no fields the
    // result is 1 to 0.
    return {first, std::min(first + kFormatPageSize - 1, field_count)};
}

int field_page_back(int first) {
    return std::max(first - kFormatPageSize, 1);
}

int field_page_ahead(int first) {
    // There is no upper limit here; field_page pulls an overshoot back.
    return first + kFormatPageSize;
}

}  // namespace qb::qxmain
