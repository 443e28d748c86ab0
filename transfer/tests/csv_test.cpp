/*
 * Tests the CSV reader and writer, first each against literal texts and then together. read_all
 * drains a reader into rows for the comparisons, and the round trip sends what append_csv_field
 * and append_csv_record write back through it.
 */
#include "transfer/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::transfer {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The error is fetched after the loop because next() gives false both at the end of the text and
// at a fault.
Rows read_all(std::string_view text, char separator, CsvError* error = nullptr) {
    CsvReader reader(text, separator);
    Rows rows;
    std::vector<std::string> fields;
    while (reader.next(&fields)) rows.push_back(fields);
    if (error != nullptr) *error = reader.error();
    return rows;
}

TEST(Csv, ReadsQuotingLineEndsAndSeparators) {
    struct Case {
        std::string text;
        char separator;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},                     // LF, no last line end
        {"\"x,y\",\"say \"\"hi\"\"\"\n", ',', {{"x,y", "say \"hi\""}}},  // quoted, doubled quote
        {"\"two\r\nlines\",z\n", ',', {{"two\r\nlines", "z"}}},          // a line break inside
        {",,\n", ',', {{"", "", ""}}},                                   // empty values
        {"\"\"\n", ',', {{""}}},                                         // one empty value
        {"a;b,c\n", ';', {{"a", "b,c"}}},
        {"a\tb\n\n\nc\td\n", '\t', {{"a", "b"}, {"c", "d"}}},  // blank lines skipped
        {"\xEF\xBB\xBFname\n", ',', {{"name"}}},               // byte order mark
        {"ab\"c,d\n", ',', {{"ab\"c", "d"}}},                  // a stray quote
    };
    for (const Case& c : cases) {
        // read_all overwrites this, so a fault in the text shows up even when the rows read before
        // it match.
        CsvError error = CsvError::none;
        EXPECT_EQ(read_all(c.text, c.separator, &error), c.rows) << c.text;
        EXPECT_EQ(error, CsvError::none) << c.text;
    }
}

TEST(Csv, StopsAtWhatIsNotCsvAndSaysWhere) {
    struct Case {
        std::string text;
        CsvError error;
        std::size_t line;
    };
    for (const Case& c : {Case{"a\n\"open,b\nc\n", CsvError::unterminated_quote, 2},
                          Case{"a\n\"x\"y,b\n", CsvError::text_after_quote, 2},
                          Case{std::string("a,b\n\x7F"
                                           "ELF\0\x01",
                                           10),
                               CsvError::binary, 0}}) {
        CsvReader reader(c.text, ',');
        std::vector<std::string> fields;
        while (reader.next(&fields)) {
        }
        EXPECT_EQ(reader.error(), c.error) << c.text;
        EXPECT_EQ(reader.line(), c.line) << c.text;
        EXPECT_FALSE(csv_error_text(c.error).empty());
    }
}

TEST(Csv, WrittenFieldsReadBackTheSame) {
    const std::vector<std::string> values = {"plain",    "",      "a,b",        "say \"x\"",
                                             "l1\r\nl2", " pad ", "semi;colon", "tab\there"};
    // Each separator turns different values into ones that need quotes: "semi;colon" for the
    // semicolon, "tab\there" for the tab.
    for (char separator : {',', ';', '\t', '|'}) {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text.push_back(separator);
            append_csv_field(&text, values[i], separator);
        }
        text += "\r\n";
        // Rows{values} is one row holding all eight values, so the line break inside "l1\r\nl2"
        // must not split the record.
        EXPECT_EQ(read_all(text, separator), Rows{values}) << separator;
    }
    // A record of one empty value is written so that it reads back as a record.
    std::string single;
    // Written bare, one empty value would be a blank line, which the reader skips, and only the
    // "x" row would come back.
    append_csv_record(&single, {""}, ',');
    append_csv_record(&single, {"x"}, ',');
    EXPECT_EQ(read_all(single, ','), (Rows{{""}, {"x"}}));
    std::string quoted;
    append_csv_field(&quoted, "a,b", ',');
    EXPECT_EQ(quoted, "\"a,b\"");
    std::string bare;
    // The comma is ordinary text when the semicolon separates, so no quotes are added.
    append_csv_field(&bare, "a,b", ';');
    EXPECT_EQ(bare, "a,b");
}

}  // namespace
}  // namespace qb::transfer
