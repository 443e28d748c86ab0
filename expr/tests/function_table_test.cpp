/*
 * Checks the table of formula functions, the comma-separated list of their names, the string of
 * their class letters and the session tables filled with both lists. A function's index, counted
 * from 1, ties these together: it is the entry's place in the name list, while the class letter
 * and the table entry sit at index minus 1. The tests hand no state to one another.
 */
#include "expr/function_table.h"

#include <gtest/gtest.h>

#include <string>

#include "records/session_record.h"

namespace qb::expr {
namespace {

// The position of an entry in the name list is the function index.
int index_in_name_list(std::string_view list, std::string_view entry) {
    int index = 1;
    std::size_t start = 0;
    while (start < list.size()) {
        // The list needs a comma after its last entry too, so that the search hits each time and
        // start ends up past the list; 0, which is no function's index, then means not found.
        std::size_t comma = list.find(',', start);
        if (list.substr(start, comma - start) == entry) return index;
        start = comma + 1;
        ++index;
    }
    return 0;
}

TEST(FunctionTable, NameListGivesEveryIndexAndEndsWithComma) {
    std::string_view list = function_name_list();
    EXPECT_EQ(list.substr(0, 13), "ASC(,AT(,LEN(");
    EXPECT_EQ(list.back(), ',');
    struct Case {
        std::string_view entry;
        int index;
    } cases[] = {{"ASC(", 1},  {"SUBSTR(", 10}, {"BOF(", 12},       {"FIELD(", 31},
                 {"IF(", 32},  {"ABS(", 34},    {"REPLICATE(", 41}, {"STR(", 44},
                 {"IIF(", 47}, {"STUFF(", 59},  {"CDATE(", 60}};
    for (const Case& c : cases) EXPECT_EQ(index_in_name_list(list, c.entry), c.index) << c.entry;
    // Entries must match whole, so a longer name that ends in X( does not count.
    EXPECT_EQ(index_in_name_list(list, "X("), 0);
}

TEST(FunctionTable, PlaceholdersCannotBeTyped) {
    for (int index : {kSubstrWithLength, kStrWithLength, kStrWithLengthAndPlaces}) {
        std::string_view name = kFunctions[index - 1].name;
        bool has_lower = false;
        for (char c : name) has_lower |= (c >= 'a' && c <= 'z');
        EXPECT_TRUE(has_lower) << index;
    }
    // The other names must have no lower-case letter and at most nine characters, the length of
    // REPLICATE.
    for (int i = 0; i < kFunctionCount; ++i) {
        if (i + 1 == kSubstrWithLength || i + 1 == kStrWithLength ||
            i + 1 == kStrWithLengthAndPlaces)
            continue;
        for (char c : kFunctions[i].name) EXPECT_FALSE(c >= 'a' && c <= 'z') << i + 1;
        EXPECT_LE(kFunctions[i].name.size(), 9u) << i + 1;
    }
}

TEST(FunctionTable, ClassListHasOneLetterPerIndex) {
    std::string_view classes = function_class_list();
    // A wrong size ends the test here, because substr(56) throws on a string shorter than that.
    // The last letter, L, belongs to index 60, CDATE(.
    ASSERT_EQ(classes.size(), 60u);
    EXPECT_EQ(classes.substr(0, 12), "ETEDHDDEHUPC");
    EXPECT_EQ(classes.substr(40, 8), "UGXHRQWG");
    EXPECT_EQ(classes.substr(56), "UDYL");
}

TEST(FunctionTable, FillsTheSessionTables) {
    ReadOnlyTables tables;
    fill_expression_tables(tables);
    EXPECT_EQ(tables.function_names.view(), function_name_list());
    EXPECT_EQ(tables.function_classes.view(), function_class_list());
    EXPECT_GE(tables.operator_stack_capacity, 22);
    EXPECT_EQ(tables.value_stack_capacity, 20);
    // Months are looked up by number from 1, which leaves slot 0 empty; days run from 1 for Sunday
    // to 7 for Saturday.
    EXPECT_EQ(tables.month_names[0].view(), "");
    EXPECT_EQ(tables.month_names[9].view(), "September");
    EXPECT_EQ(tables.day_names[1].view(), "Sunday");
    EXPECT_EQ(tables.day_names[7].view(), "Saturday");
}

}  // namespace
}  // namespace qb::expr
