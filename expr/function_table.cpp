/*
 * Derives the texts that programs receive in their read-only tables from the built-in function
 * table. The name list and the class list are each joined in one walk over kFunctions, so the n-th
 * name and the n-th letter describe the same function. fill_expression_tables then copies both
 * lists, two stack capacities and the calendar names into the caller's tables.
 */
#include "expr/function_table.h"

#include <string>

#include "records/session_record.h"

namespace qb::expr {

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
    // Built on the first call and kept until the program ends, so the returned view stays valid
    // for callers that hold on to it.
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
    // The empty entry 0 is copied too, which lets a month number serve directly as the index. The
    // bound comes from the source array, so the destination needs at least as many entries.
    for (std::size_t i = 0; i < expr::kMonthNames.size(); ++i)
        tables.month_names[i].assign(expr::kMonthNames[i]);
    for (std::size_t i = 0; i < expr::kDayNames.size(); ++i)
        tables.day_names[i].assign(expr::kDayNames[i]);
}

}  // namespace qb::expr
