// Saved-search files: both modes written byte for byte and read back, files cut short or damaged,
// and the check that a saved search still fits the database.
#include <gtest/gtest.h>

#include "expr/compiler.h"
#include "search/saved_search.h"

namespace qb::search {
namespace {

// Fields are filled from slot 1, as field numbers start at 1, and slot 0 is left at its default. A
// date gets its eight stored digits as width, any other type 10.
DatabaseState database_of(std::initializer_list<std::pair<const char*, char>> list) {
    DatabaseState database;
    int n = 0;
    for (const auto& [name, type] : list) {
        ++n;
        database.fields[n].name = name;
        database.fields[n].type = type;
        database.fields[n].width = type == 'D' ? 8 : 10;
    }
    database.field_count = static_cast<std::uint16_t>(n);
    return database;
}

// One row names a real field and the other a class, so both kinds of field number pass through the
// file.
SearchCriteria table_search() {
    SearchCriteria criteria;
    criteria.description = "Smiths, in Boston";
    criteria.rows_in_use = 2;
    criteria.rows[0] = {1, "NAME", kAnyOccurrence, "*A", "SMITH", kConnectorAnd, "AND"};
    criteria.rows[1] = {kAnyDate, "*DATE", kGreater, ">", "01/01/90", kConnectorOr, "OR"};
    return criteria;
}

TEST(SavedSearch, TableModeFileByteForByte) {
    // After the description come the mode, 0 for a table, and the row count. Each row then takes
    // three lines: its numbers, its texts and its value. In the first row 1,8,1 is field 1,
    // kAnyOccurrence and AND; in the second, 540,2,0 is kAnyDate, kGreater and OR.
    const std::string expected =
        "Smiths, in Boston\r\n 0 \r\n 2 \r\n"
        "1,8,1\r\nNAME,*A,AND\r\nSMITH\r\n"
        "540,2,0\r\n*DATE,>,OR\r\n01/01/90\r\n";
    EXPECT_EQ(write_saved_search(table_search()), expected);
    const SearchCriteria back = read_saved_search(expected);
    EXPECT_EQ(back.description, "Smiths, in Boston");
    EXPECT_EQ(back.type, SearchType::table);
    ASSERT_EQ(back.rows_in_use, 2);
    EXPECT_EQ(back.rows[1].field, kAnyDate);
    EXPECT_EQ(back.rows[1].field_name, "*DATE");
    EXPECT_EQ(back.rows[1].op, kGreater);
    EXPECT_EQ(back.rows[0].connector, kConnectorAnd);
    EXPECT_EQ(back.rows[0].value, "SMITH");
    // Writing the result again also covers what is not compared one by one above, such as the
    // operator texts.
    EXPECT_EQ(write_saved_search(back), expected);
}

TEST(SavedSearch, EquationModeFileByteForByte) {
    const DatabaseState database = database_of({{"NAME", 'C'}, {"AMOUNT", 'N'}});
    SearchCriteria criteria;
    criteria.description = "";
    criteria.type = SearchType::equation;
    criteria.formula_text = "name = 'A'";
    // The span starts at slot 1 because the compiler is given field 1 first.
    criteria.compiled = expr::compile_formula("NAME='A'", {database.fields + 1, 2}).code;
    // The length is given because the code contains zero bytes. The literal is split so that the C
    // and the A, which are also hex digits, are not read as part of the escape before them.
    ASSERT_EQ(criteria.compiled, std::string("\xF5"
                                             "C\x00\x01\xF2"
                                             "A\x00\x72",
                                             8));
    // The count 8 is followed by the code bytes in decimal, so C appears as 67 and A as 65. The
    // formula text stays in lower case as it was typed.
    const std::string expected =
        "\r\n 1 \r\nname = 'A'\r\n 8 \r\n 245 , 67 , 0 , 1 , 242 , 65 , 0 , 114 , \r\n";
    EXPECT_EQ(write_saved_search(criteria), expected);
    const SearchCriteria back = read_saved_search(expected);
    EXPECT_EQ(back.type, SearchType::equation);
    EXPECT_EQ(back.formula_text, "name = 'A'");
    EXPECT_EQ(back.compiled, criteria.compiled);
    EXPECT_TRUE(fits_database(back, database));
}

// A damaged file still gives usable criteria. Code with fewer bytes than its count is dropped
// whole, while a table cut short keeps the rows that were begun: three are announced, the second
// breaks off after 2,1, and two are counted. An empty file reads as a table search with one row.
TEST(SavedSearch, TolerantReading) {
    struct Case {
        const char* what;
        std::string bytes;
        SearchType type;
        int rows;
        std::string compiled;
        std::string first_value;
    } cases[] = {
        {"numbers without blanks, LF ends", "D\n1\nX\n2\n1,2\n", SearchType::equation, 1,
         std::string("\x01\x02", 2), ""},
        {"bytes fewer than the count", "D\r\n 1 \r\nX\r\n 3 \r\n 1 , 2 ,\r\n", SearchType::equation,
         1, "", ""},
        {"cut inside the rows", "D\r\n 0 \r\n 3 \r\n1,1,0\r\nNAME,=,OR\r\nAL\r\n2,1",
         SearchType::table, 2, "", "AL"},
        {"wrong numbers become 0", "D\r\n x \r\n 1 \r\na,b,c\r\n,,\r\nV\r\n", SearchType::table, 1,
         "", "V"},
        {"empty file", "", SearchType::table, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchCriteria read = read_saved_search(c.bytes);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.rows_in_use, c.rows);
        EXPECT_EQ(read.compiled, c.compiled);
        EXPECT_EQ(read.rows[0].value, c.first_value);
    }
    // The loop above does not look at the row's numbers, so the damaged row is read again to check
    // them.
    const SearchCriteria damaged = read_saved_search("D\r\n 0 \r\n 1 \r\na,b,c\r\n,,\r\nV\r\n");
    EXPECT_EQ(damaged.rows[0].field, 0);
    EXPECT_EQ(damaged.rows[0].op, 0);
}

TEST(SavedSearch, DescriptionsKeepCommasAndStopAtForty) {
    SearchCriteria criteria = table_search();
    criteria.description = "a, b, c";
    // Row lines are split at commas, but the description has a line of its own and must come back
    // whole.
    EXPECT_EQ(read_saved_search(write_saved_search(criteria)).description, "a, b, c");
    EXPECT_EQ(read_saved_search(std::string(50, 'x') + "\r\n 0 \r\n").description,
              std::string(40, 'x'));
}

// The equation depends on field numbers and types, so it survives a renamed field but not a
// changed type. The table row depends on number and name, so the reverse holds. Removing AMOUNT
// breaks just the equation, because the table uses NAME and a class, and the class row fits
// although no database here has a date field.
TEST(SavedSearch, RestructuredDatabasesAreDetected) {
    const DatabaseState original = database_of({{"NAME", 'C'}, {"AMOUNT", 'N'}});
    SearchCriteria equation;
    equation.type = SearchType::equation;
    equation.compiled =
        expr::compile_formula("AMOUNT>10.AND.NAME='A'", {original.fields + 1, 2}).code;
    ASSERT_FALSE(equation.compiled.empty());
    SearchCriteria table = table_search();
    struct Case {
        const char* what;
        DatabaseState database;
        bool equation_fits, table_fits;
    } cases[] = {
        {"unchanged", original, true, true},
        {"a field added at the end", database_of({{"NAME", 'C'}, {"AMOUNT", 'N'}, {"CITY", 'C'}}),
         true, true},
        {"fields swapped", database_of({{"AMOUNT", 'N'}, {"NAME", 'C'}}), false, false},
        {"type changed", database_of({{"NAME", 'C'}, {"AMOUNT", 'C'}}), false, true},
        {"field removed", database_of({{"NAME", 'C'}}), false, true},
        {"renamed", database_of({{"LAST", 'C'}, {"AMOUNT", 'N'}}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fits_database(equation, c.database), c.equation_fits);
        EXPECT_EQ(fits_database(table, c.database), c.table_fits);
    }
    SearchCriteria cut = equation;
    cut.compiled.resize(cut.compiled.size() - 4);  // inside the text constant 'A'
    EXPECT_FALSE(fits_database(cut, original));
    // Empty code does not fit either, so an equation whose code was dropped on reading is refused.
    cut.compiled.clear();
    EXPECT_FALSE(fits_database(cut, original));
}

}  // namespace
}  // namespace qb::search
