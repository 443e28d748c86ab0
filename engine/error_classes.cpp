/*
 * Turns detail codes into the class and item of the error box, and packs the box's texts into
 * strings that carry their own directory of positions and lengths. The two halves meet only
 * through numbers: a row's class and item in detail_codes.h index the lists here.
 */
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
    // Skips the 12 leading characters and two directory characters per item. "Disk" has 5 items:
    // 12 + 10 + 1 = 23, so " read" starts at 23 and, being 5 long, puts " write" at 28.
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

}  // namespace

ErrorPlace error_place(std::uint16_t detail) {
    const DetailInfo* info = find_detail(detail);
    // An unlisted nonzero code still gets a text, "Invalid request"; only 0 means no failure.
    if (info == nullptr) return detail == 0 ? ErrorPlace{} : ErrorPlace{4, 7};  // any request
    return {info->error_class, info->item};
}

std::array<std::string, kErrorClasses> error_class_table() {
    std::array<std::string, kErrorClasses> table;
    for (int i = 0; i < kErrorClasses; ++i) table[i] = encode(kClasses[i]);
    return table;
}

}  // namespace qb::engine
