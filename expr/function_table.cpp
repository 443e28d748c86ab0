#include "expr/function_table.h"

#include <string>

#include "records/session_record.h"

namespace qb::expr {

// ORDER FUNCTION: index 1 first.  The index is the byte after op D0 in stored formulas.
const std::array<FunctionEntry, kFunctionCount> kFunctions = {{
    {"ASC", 'E'},       {"AT", 'T'},      {"LEN", 'E'},     {"LOWER", 'D'},   {"SPACE", 'H'},
    {"TRIM", 'D'},      {"UPPER", 'D'},   {"VAL", 'E'},     {"CHR", 'H'},     {"SUBSTR", 'U'},
    {"substr3", 'P'},   {"BOF", 'C'},     {"DELETED", 'C'}, {"EOF", 'C'},     {"RECNO", 'A'},
    {"CDOW", 'L'},      {"CMONTH", 'L'},  {"DATE", 'B'},    {"DAY", 'M'},     {"DOW", 'M'},
    {"DTOC", 'L'},      {"MONTH", 'M'},   {"YEAR", 'M'},    {"CTOD", 'F'},    {"EXP", 'I'},
    {"INT", 'I'},       {"LOG", 'I'},     {"ROUND", 'V'},   {"SQRT", 'I'},    {"DBF", '@'},
    {"FIELD", 'H'},     {"IF", 'W'},      {"TIME", '@'},    {"ABS", 'I'},     {"MOD", 'V'},
    {"RAND", 'A'},      {"WORD", 'U'},    {"ZBLANK", 'H'},  {"W_UPPER", 'D'}, {"F_UPPER", 'D'},
    {"REPLICATE", 'U'}, {"ISBLANK", 'G'}, {"INVERT", 'X'},  {"STR", 'H'},     {"str2", 'R'},
    {"str3", 'Q'},      {"IIF", 'W'},     {"ISALPHA", 'G'}, {"ISLOWER", 'G'}, {"ISUPPER", 'G'},
    {"LEFT", 'U'},      {"LTRIM", 'D'},   {"MAX", 'V'},     {"MIN", 'V'},     {"RECCOUNT", 'A'},
    {"RECSIZE", 'A'},   {"RIGHT", 'U'},   {"RTRIM", 'D'},   {"STUFF", 'Y'},   {"CDATE", 'L'},
}};

const std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

const std::array<std::string_view, 8> kDayNames = {"",          "Sunday",   "Monday", "Tuesday",
                                                   "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

std::string build_name_list() {
    std::string list;
    for (const FunctionEntry& entry : kFunctions) {
        list += entry.name;
        list += "(,";
    }
    return list;
}

std::string build_class_list() {
    std::string list;
    for (const FunctionEntry& entry : kFunctions) list += entry.class_letter;
    return list;
}

}  // namespace

std::string_view function_name_list() {
    static const std::string list = build_name_list();
    return list;
}

std::string_view function_class_list() {
    static const std::string list = build_class_list();
    return list;
}

}  // namespace qb::expr

namespace qb::expr {

void fill_expression_tables(ReadOnlyTables& tables) {
    tables.function_names.assign(expr::function_name_list());
    tables.function_classes.assign(expr::function_class_list());
    tables.operator_stack_capacity = expr::kOperatorStackCapacity;
    tables.value_stack_capacity = expr::kValueStackCapacity;
    for (std::size_t i = 0; i < expr::kMonthNames.size(); ++i)
        tables.month_names[i].assign(expr::kMonthNames[i]);
    for (std::size_t i = 0; i < expr::kDayNames.size(); ++i)
        tables.day_names[i].assign(expr::kDayNames[i]);
}

}  // namespace qb::expr
