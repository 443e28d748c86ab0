// What a search looks for: a table of condition rows (table mode) or a logical formula (equation
// mode), with a description, as the search screens edit it and saved-search files keep it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::search {

inline constexpr int kMaxRows = 20;
inline constexpr std::size_t kMaxDescription = 40;
inline constexpr std::size_t kMaxFormula = 255;

// Field numbers of the field classes: a row on a class is met when any field of the class is.
inline constexpr int kAnyCharacter = 520;  // *CHAR
inline constexpr int kAnyNumeric = 530;    // *NUM
inline constexpr int kAnyDate = 540;       // *DATE
inline constexpr int kAnyLogical = 550;    // *LOGIC
inline constexpr int kAnyMemo = 560;       // *MEMO

// The class of a class name ("*CHAR" ...), or 0.  The type letter of a class code, or 0.
int class_code(std::string_view name);
char class_type(int code);
std::string_view class_name(int code);

// Operators 1 to 11.
enum Operator : int {
    kEqual = 1,
    kGreater,
    kLess,
    kGreaterEqual,
    kLessEqual,
    kNotEqual,
    kSoundsLike,
    kAnyOccurrence,      // *A
    kLeadingOccurrence,  // *L
    kWordOccurrence,     // *W
    kFirstOccurrence,    // *F
};
// "=", ">", ... "*F"; "" outside 1..11.
std::string_view operator_text(int op);
// The operator of a text (exact, upper case), or 0.
int operator_number(std::string_view text);
// The line of the F1 list ("=  : Equal").
std::string_view operator_line(int op);

inline constexpr int kConnectorOr = 0;
inline constexpr int kConnectorAnd = 1;

struct ConditionRow {
    int field = 0;           // 1..field count, a class code, or 0 (not set)
    std::string field_name;  // as shown, at most 10 characters
    int op = kEqual;
    std::string op_text = "=";
    std::string value;  // upper case, as typed
    int connector = kConnectorOr;
    std::string connector_text = "OR";
};

enum class SearchType : int { table = 0, equation = 1 };

struct SearchCriteria {
    std::string description;
    SearchType type = SearchType::table;
    std::string formula_text;
    std::string compiled;  // the compiled formula, op bytes
    std::array<ConditionRow, kMaxRows> rows{};
    int rows_in_use = 1;
};

// A table with the trailing rows that name no field or no operator dropped; false when none is
// left (an empty table cannot be searched or saved).
bool drop_unused_rows(SearchCriteria* criteria);

}  // namespace qb::search
