/*
 * Translates between the numbers a search stores and the texts its screens show, and trims a
 * condition table before use. Two constant tables hold the operators and the field classes, and
 * the lookups scan or index them. Unknown input gives 0 or an empty text instead of an error, so
 * callers test for that.
 */
#include "search/criteria.h"

#include <algorithm>

namespace qb::search {
namespace {

struct OperatorEntry {
    std::string_view text;
    std::string_view line;
};

// The position is the operator number less 1, so the order must follow the Operator enum: "*A" at
// index 7 is kAnyOccurrence, 8.
constexpr OperatorEntry kOperators[] = {
    {"=", "=  : Equal"},
    {">", ">  : Greater than"},
    {"<", "<  : Less than "},
    {">=", ">= : Greater than or equal"},
    {"<=", "<= : Less than or equal"},
    {"<>", "<> : Not equal"},
    {"?", "?  : Sounds like"},
    {"*A", "*A : Any occurrence"},
    {"*L", "*L : Leading occurrence"},
    {"*W", "*W : Word occurrence"},
    {"*F", "*F : First occurrence"},
};

struct ClassEntry {
    int code;
    std::string_view name;
    char type;
};

constexpr ClassEntry kClasses[] = {
    {kAnyCharacter, "*CHAR", 'C'}, {kAnyNumeric, "*NUM", 'N'}, {kAnyDate, "*DATE", 'D'},
    {kAnyLogical, "*LOGIC", 'L'},  {kAnyMemo, "*MEMO", 'M'},
};

}  // namespace

int class_code(std::string_view name) {
    for (const ClassEntry& c : kClasses) {
        if (c.name == name) return c.code;
    }
    return 0;
}

char class_type(int code) {
    for (const ClassEntry& c : kClasses) {
        if (c.code == code) return c.type;
    }
    return 0;
}

std::string_view class_name(int code) {
    for (const ClassEntry& c : kClasses) {
        if (c.code == code) return c.name;
    }
    return {};
}

std::string_view operator_text(int op) {
    return op >= 1 && op <= 11 ? kOperators[op - 1].text : std::string_view();
}

int operator_number(std::string_view text) {
    for (int op = 1; op <= 11; ++op) {
        if (kOperators[op - 1].text == text) return op;
    }
    return 0;
}

std::string_view operator_line(int op) {
    return op >= 1 && op <= 11 ? kOperators[op - 1].line : std::string_view();
}

// Stops at the first usable row from the end, so an unusable row between good ones stays. The
// value is not looked at.
bool drop_unused_rows(SearchCriteria* criteria) {
    int& used = criteria->rows_in_use;
    used = std::min(std::max(used, 0), kMaxRows);
    while (used > 0) {
        const ConditionRow& row = criteria->rows[static_cast<std::size_t>(used - 1)];
        const bool unusable =
            row.field == 0 || row.field_name.empty() || row.op == 0 || row.op_text.empty();
        if (!unusable) break;
        --used;
    }
    if (used == 0) {
        // An empty table still keeps one row in use, as a new SearchCriteria has.
        used = 1;
        return false;
    }
    return true;
}

}  // namespace qb::search
