// Summaries: exact numbers, the new field table, grouping and sums, and the new database written
// whole or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "utility/database_files.h"
#include "utility/summary.h"

namespace qb::utility {
namespace {

namespace fs = std::filesystem;
using Number = Summary::Number;

// The parse table covers rounding both ways, a missing whole part, padding with zeros and texts to
// refuse. The format table has values that just fill their width, such as 65535 in 5 places, next
// to ones that are a single place too long.
TEST(SummaryTest, ReadsAndWritesNumbersExactly) {
    struct Parse {
        const char* stored;
        int decimals;
        bool ok;
        long long want;
    } parses[] = {
        {"   12.50", 2, true, 1250}, {"12.5 ", 2, true, 1250}, {"-0.5", 0, true, -1},
        {"1.005", 2, true, 101},     {"1.004", 2, true, 100},  {"+3", 1, true, 30},
        {".25", 2, true, 25},        {"7", 0, true, 7},        {"", 2, false, 0},
        {"   ", 2, false, 0},        {"*****", 2, false, 0},   {"1.2.3", 2, false, 0},
        {"12a", 0, false, 0},        {"-", 0, false, 0},       {"1 000", 0, false, 0},
    };
    for (const Parse& c : parses) {
        Number n = 0;
        EXPECT_EQ(parse_exact_number(c.stored, c.decimals, &n), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_TRUE(n == c.want) << c.stored;
        }
    }
    // 19 nines do not fit a 64-bit integer; 65 535 of them still add up exactly.
    Number big = 0;
    ASSERT_TRUE(parse_exact_number("9999999999999999999", 0, &big));
    std::string text;
    // 65 535 times 19 nines is 65535 followed by 19 zeros, less 65 535. That has 24 digits, so it
    // fills the width exactly.
    ASSERT_TRUE(exact_number_text(big * 65535, 24, 0, &text));
    EXPECT_EQ(text, "655349999999999999934465");

    struct Format {
        long long value;
        int width, decimals;
        const char* want;  // nullptr: does not fit
    } formats[] = {
        {1250, 7, 2, "  12.50"}, {-5, 5, 2, "-0.05"},     {0, 5, 2, " 0.00"},
        {65535, 5, 0, "65535"},  {123456, 5, 0, nullptr}, {-1000, 4, 0, nullptr},
    };
    // -5 with 2 decimals must keep its zeros and comes out as -0.05, five places. -1000 is refused
    // at width 4 because the sign needs a place of its own.
    for (const Format& c : formats) {
        const bool fits = exact_number_text(c.value, c.width, c.decimals, &text);
        EXPECT_EQ(fits, c.want != nullptr) << c.value;
        if (fits) {
            EXPECT_EQ(text, c.want);
        }
    }
}

// The last number of each entry is the offset, the sum of the widths before it: 2, then 2 + 8 =
// 10, 10 + 3 = 13 and so on up to NOTES at 38, whose 10 places end the image at 48. There is no
// room for a deleted flag. The specs in these tests pick fields by their position here, so a new
// field belongs at the end.
std::vector<engine::DbfField> source_fields() {
    // STATE C2, AMOUNT N8.2, COUNT N3, WIDE N16, SINCE D, PAID L, NOTES M
    return {{"STATE", 'C', 2, 0, 0},  {"AMOUNT", 'N', 8, 2, 2}, {"COUNT", 'N', 3, 0, 10},
            {"WIDE", 'N', 16, 0, 13}, {"SINCE", 'D', 8, 0, 29}, {"PAID", 'L', 1, 0, 37},
            {"NOTES", 'M', 10, 0, 38}};
}

// STATE chosen as both group and sum is a C field too, so the expected message also fixes the
// order of the checks: group field first, numeric type second. Index 9 lies past the seven fields,
// and the last case shows that a summary without sums is allowed.
TEST(SummaryTest, ChecksTheChoiceAndLaysOutTheNewFields) {
    const auto fields = source_fields();
    struct Case {
        SummarySpec spec;
        const char* says;
    } cases[] = {
        {{6, {}}, "NOTES is a memo field"},
        {{0, {0}}, "STATE is the group field"},
        {{0, {4}}, "SINCE is not a numeric field"},
        {{0, {1, 1}}, "AMOUNT is named twice"},
        {{9, {}}, "Choose the field"},
        {{0, {1, 2, 3}}, ""},
        {{5, {}}, ""},
    };
    for (const Case& c : cases) {
        const std::string error = summary_error(fields, c.spec);
        if (*c.says == 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // COUNT is summed, so the count field takes the next free name; WIDE stops at 19.
    const std::vector<FieldDef> out = summary_fields(fields, {0, {1, 2, 3}});
    ASSERT_EQ(out.size(), 5u);
    const char* names[] = {"STATE", "COUNT1", "AMOUNT", "COUNT", "WIDE"};
    const int widths[] = {2, 5, 14, 9, 19};
    const int decimals[] = {0, 0, 2, 0, 0};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].name.str(), names[i]);
        EXPECT_EQ(out[i].width, widths[i]) << names[i];
        EXPECT_EQ(out[i].decimals, decimals[i]) << names[i];
    }
    EXPECT_EQ(out[0].type, 'C');
    // Grouping by WIDE with no sums does not take the source's COUNT field along, so the name is
    // free.
    EXPECT_EQ(summary_fields(fields, {3, {}})[1].name.str(), "COUNT");
}

// Builds a record image from the leading fields' values: each is padded or cut to its field's
// width, and fields without a value stay blank. Numbers are not right-justified here, so a test
// types the blanks it wants in front.
std::string image_of(const std::vector<engine::DbfField>& fields,
                     const std::vector<std::string>& values) {
    // 48 is the total width of source_fields() and has to change with it.
    std::string image(48, ' ');
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string v = values[i];
        v.resize(fields[i].width, ' ');
        image.replace(fields[i].offset, fields[i].width, v);
    }
    return image;
}

// Runs a summary from start to end and checks on the way that the images could be made, that there
// is one per group and that each record was counted.
std::vector<std::string> summary_of(SummarySpec spec,
                                    const std::vector<std::vector<std::string>>& records,
                                    std::uint32_t* not_numbers = nullptr) {
    const auto fields = source_fields();
    Summary summary(fields, std::move(spec));
    for (const auto& r : records) summary.add(image_of(fields, r));
    std::vector<std::string> images;
    EXPECT_EQ(summary.images(&images), "");
    EXPECT_EQ(summary.groups(), images.size());
    EXPECT_EQ(summary.records(), records.size());
    if (not_numbers != nullptr) *not_numbers = summary.not_numbers();
    return images;
}

// An expected image is the group value, the count in 5 places, then each sum in its widened field:
// for STATE with AMOUNT and COUNT that is 2 + 5 + 14 + 9 = 30 characters. Grouping by AMOUNT turns
// six records into five groups; "-2" comes back as -2.00, while "***" keeps its stored form. A
// PAID value of "?" is written as a blank.
TEST(SummaryTest, GroupsInValueOrderWithCountsAndExactSums) {
    // By STATE: blank first, then by characters; blanks add nothing, "x" is left out and counted.
    std::uint32_t bad = 0;
    // CA adds 0.20 and -0.05 to 0.15 and 2 + 3 to 5. For NY the COUNT of the second record is "x",
    // so that sum stays at 1 although the record still counts as one of two.
    EXPECT_EQ(summary_of({0, {1, 2}}, {{"NY", "    0.10", "  1"},
                                       {"CA", "    0.20", "  2"},
                                       {"", "    5.00", "   "},
                                       {"NY", "    0.20", "  x"},
                                       {"CA", "   -0.05", "  3"}}),
              (std::vector<std::string>{"      1          5.00        0",
                                        "CA    2          0.15        5",
                                        "NY    2          0.30        1"}))
        << "images";
    // Only the count of rejected values matters here: "x" and "abc" make two, while " 4" is added
    // to the sum.
    summary_of({0, {2}}, {{"NY", "", "  x"}, {"NY", "", "abc"}, {"NY", "", " 4"}}, &bad);
    EXPECT_EQ(bad, 2u);
    // By AMOUNT: numbers by value ("1.5" and " 1.50" are one), blank first, a non-number last.
    EXPECT_EQ(summary_of({1, {}}, {{"", "   10.00"},
                                   {"", "1.5"},
                                   {"", "    1.50"},
                                   {"", "    -2"},
                                   {"", "     "},
                                   {"", "   ***"}}),
              (std::vector<std::string>{"            1", "   -2.00    1", "    1.50    2",
                                        "   10.00    1", "   ***      1"}));
    // By PAID: blank or "?" first, then false, then true (Y and T are one).
    EXPECT_EQ(summary_of({5, {}}, {{"", "", "", "", "", "T"},
                                   {"", "", "", "", "", "y"},
                                   {"", "", "", "", "", "N"},
                                   {"", "", "", "", "", "?"}}),
              (std::vector<std::string>{"     1", "F    1", "T    2"}));
    // By SINCE: by date, blank first.
    EXPECT_EQ(summary_of({4, {}}, {{"", "", "", "", "20250101"},
                                   {"", "", "", "", "19991231"},
                                   {"", "", "", "", ""},
                                   {"", "", "", "", "20250101"}}),
              (std::vector<std::string>{"            1", "19991231    1", "20250101    2"}));
}

TEST(SummaryTest, ASumThatDoesNotFitItsFieldIsRefused) {
    const auto fields = source_fields();
    // 2 000 times 9999999999999999 is 19999999999999998000, which has 20 digits. 1 000 such values
    // would still fit in 19 places, so the loop has to go well beyond that.
    Summary summary(fields, {0, {3}});
    // WIDE N16 sums into N19: 2 000 values of 16 nines need 20 places.
    for (int i = 0; i < 2000; ++i)
        summary.add(image_of(fields, {"TX", "", "", "9999999999999999"}));
    // The message names the group without padding, and nothing may be left in the list when a sum
    // is refused.
    std::vector<std::string> images;
    EXPECT_EQ(summary.images(&images), "The sum of WIDE for STATE TX does not fit 19 places");
    EXPECT_TRUE(images.empty());
}

// Gives each test a new folder of its own and removes it afterwards, so a test can compare the
// complete list of files with what it expects.
class NewDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qb_summary_XXXXXX").string();
        // mkdtemp() replaces the X's in the string itself, which is why the folder's name is read
        // from it only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Creates a database with the fields STATE, COUNT and AMOUNT, 2 + 5 + 14 = 21 characters a
    // record, and leaves the records to `fill`. The date is fixed, so the result does not depend
    // on the day of the run.
    engine::Status write(const std::string& name,
                         const std::function<engine::Status(engine::DbfFile&)>& fill) {
        std::vector<FieldDef> fields = summary_fields(source_fields(), {0, {1}});
        return write_new_database({folder_.string(), name}, fields, 0x03, default_colours(),
                                  platform::DateTime{2026, 1, 15, 10, 30, 0, 0}, fill);
    }
    // A directory is listed in no particular order, hence the sort. Links and temporary files are
    // included, so a leftover of a failed run makes the comparison fail.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path folder_;
};

// Both images are exactly 21 characters, as the field table in write() asks, and carry no deleted
// flag. The first append that fails ends the run with its status.
engine::Status append_two(engine::DbfFile& dbf) {
    std::uint32_t rec = 0;
    for (const char* image : {"CA    2          0.15", "NY    1          0.30"}) {
        const std::string text = image;
        if (engine::Status s = dbf.append_record(
                Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), &rec);
            !s.ok())
            return s;
    }
    return engine::Status::success();
}

TEST_F(NewDatabaseTest, WritesTheDataAndSettingsFilesWhole) {
    ASSERT_TRUE(write("SUM", append_two).ok());
    // Just these two names: a temporary file still there would show up in the list.
    EXPECT_EQ(files(), (std::vector<std::string>{"SUM.DBF", "SUM.DRF"}));
    OpenDatabase open;
    // Opened again from disk, so the checks see what was really written. AMOUNT is field 2, after
    // the group field and the count.
    ASSERT_TRUE(open_database({folder_.string(), "SUM"}, false, &open).ok());
    EXPECT_EQ(open.dbf->record_count(), 2u);
    EXPECT_EQ(open.dbf->fields()[2].name, "AMOUNT");
    framework::DrfRecord drf;
    EXPECT_TRUE(read_drf({folder_.string(), "SUM"}, &drf).ok());
}

TEST_F(NewDatabaseTest, ATakenNameOrAFailedRunLeavesNothing) {
    std::ofstream(folder_ / "OLD.DBF") << "someone's";
    // A link whose target does not exist: a test for existence that follows links would call the
    // name free, and writing would then create the target. The name has to count as taken all the
    // same.
    fs::create_symlink(folder_ / "elsewhere", folder_ / "LINK.DRF");
    for (const char* name : {"OLD", "LINK"}) {
        // Shows that the name is checked before any record is asked for.
        bool filled = false;
        const engine::Status s = write(name, [&](engine::DbfFile&) {
            filled = true;
            return engine::Status::success();
        });
        EXPECT_NE(s.message.find("exists already: nothing was written"), std::string::npos)
            << s.message;
        EXPECT_FALSE(filled) << name;
    }
    // Fails after two records have been appended, when there is already something to clear away.
    // The error has to come back unchanged, and the list below must show no file named HALF.
    const engine::Status stopped = write("HALF", [](engine::DbfFile& dbf) {
        append_two(dbf);
        return engine::Status::error(engine::Code::invalid, 0, "stopped");
    });
    EXPECT_EQ(stopped.message, "stopped");
    EXPECT_EQ(files(), (std::vector<std::string>{"LINK.DRF", "OLD.DBF"}));
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

TEST_F(NewDatabaseTest, ATemporaryNameThatIsNotOursIsLeftAlone) {
    // A data file with a second name is somebody's file, not a leftover of ours.
    std::ofstream(folder_ / "keep") << "someone's";
    // Both names now stand for one file, so writing through HARD.DB$ would also destroy the
    // contents of "keep".
    fs::create_hard_link(folder_ / "keep", folder_ / "HARD.DB$");
    const engine::Status s = write("HARD", append_two);
    EXPECT_FALSE(s.ok());
    // The run fails, yet it neither removes the file in its way nor leaves a HARD.DBF or HARD.DRF.
    EXPECT_EQ(files(), (std::vector<std::string>{"HARD.DB$", "keep"}));
    // The name alone is not enough: the contents must be untouched too.
    std::ifstream kept(folder_ / "HARD.DB$");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "someone's");
}

}  // namespace
}  // namespace qb::utility
