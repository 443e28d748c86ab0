#include "engine/error_classes.h"

#include <vector>

#include "engine/detail_codes.h"

namespace qb::engine {
namespace {

struct ClassText {
    const char* title;
    std::vector<const char*> items;
};

// ORDER: item numbers below follow the order of these lists.
const ClassText kClasses[kErrorClasses] = {
    {"Disk", {" read", " write", " flush", " full", " open"}},
    {"Damaged", {" header", " record", " memo", " page"}},
    {"Limit", {" records", " memo size", " pages"}},
    {"Invalid",
     {" file number", " record number", " buffer", " key", " memo text", " field list",
      " request"}},
    {"Not", {" open", " writable", " in index"}},
};

std::string encode(const ClassText& text) {
    std::string out(text.title);
    out.resize(10, ' ');
    out += static_cast<char>(text.items.size());
    out += ' ';
    std::size_t position = out.size() + 2 * text.items.size() + 1;  // 1-based
    std::string bodies;
    for (const char* item : text.items) {
        std::string body(item);
        out += static_cast<char>(position);
        out += static_cast<char>(body.size());
        position += body.size();
        bodies += body;
    }
    return out + bodies;
}

ErrorPlace index_place(std::uint16_t detail) {
    if (detail <= 607) return {2, 1};
    if (detail <= 613) return {2, 4};
    if (detail == 620) return {4, 4};
    if (detail == 623) return {5, 3};
    if (detail == 625 || detail == 628) return {5, 2};  // read-only, or needs a rollback
    if (detail == 627) return {3, 3};
    return {4, 7};
}

}  // namespace

ErrorPlace error_place(std::uint16_t detail) {
    if (detail == 0 || is_warning_detail(detail)) return {};
    if (detail >= 202 && detail <= 310) return {2, 1};
    if (detail >= kDetailIndexFirst && detail <= kDetailIndexLast) return index_place(detail);
    switch (detail) {
        case kDetailReadFailed:
            return {1, 1};
        case kDetailWriteFailed:
            return {1, 2};
        case kDetailSyncFailed:
            return {1, 3};
        case kDetailDiskFull:
            return {1, 4};
        case kDetailFileNotFound:
        case kDetailOpenRefused:
            return {1, 5};
        case kDetailRecordMissing:
            return {2, 2};
        case kDetailRecordLengthDamaged:
            return {2, 1};
        case kDetailNotMemoFile:
        case kDetailMemoPastFile:
            return {2, 3};
        case kDetailRecordLimit:
            return {3, 1};
        case kDetailMemoTooLong:
            return {3, 2};
        case kDetailBadFileNumber:
        case kDetailBadSlot:
            return {4, 1};
        case kDetailRecordOutside:
            return {4, 2};
        case kDetailNoRecordBuffer:
        case kDetailNoKeyBuffer:
        case kDetailNoMemoBuffer:
            return {4, 3};
        case kDetailBadMemoReference:
        case kDetailMemoTextHasEof:
            return {4, 5};
        case kDetailBadFieldDefinition:
        case kDetailBadName:
            return {4, 6};
        case kDetailFileNotOpen:
        case kDetailIndexNotOpen:
        case kDetailMemoNotOpen:
            return {5, 1};
        case kDetailReadOnly:
            return {5, 2};
    }
    return {4, 7};
}

std::array<std::string, kErrorClasses> error_class_table() {
    std::array<std::string, kErrorClasses> table;
    for (int i = 0; i < kErrorClasses; ++i) table[i] = encode(kClasses[i]);
    return table;
}

}  // namespace qb::engine
