/*
 * Supplies the default month and day names from built-in tables indexed from 1; other numbers give
 * an empty text.
 */
#include "expr/environment.h"

#include "expr/function_table.h"

namespace qb::expr {

std::string_view FormulaEnvironment::month_name(int month) const {
    return month >= 1 && month <= 12 ? expr::kMonthNames[month] : std::string_view();
}

std::string_view FormulaEnvironment::day_name(int day) const {
    return day >= 1 && day <= 7 ? expr::kDayNames[day] : std::string_view();
}

}  // namespace qb::expr
