// The command line: what each option sets, and the values that are refused with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "launcher/options.h"

namespace qb::launcher {
namespace {

// Runs parse_options on words laid out as main receives them. The words are taken by value so that
// the program name can be put in front, and this must happen before the pointers are collected,
// because inserting moves the strings. The closing null is part of argv but is not counted in
// argc.
bool parse(std::vector<std::string> words, Options* options, std::string* error) {
    words.insert(words.begin(), "quillbase");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return parse_options(static_cast<int>(words.size()), argv.data(), options, error);
}

// All options go into a single call, so the test also shows that none of them disturbs the value
// of another.
TEST(LauncherOptions, EveryOptionSetsItsField) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--data",
                       "/d",
                       "--drive",
                       "a=/floppy",
                       "--drive",
                       "R=/ram:ro",
                       "--db",
                       "cust",
                       "--headless",
                       "--keys",
                       "k.txt",
                       "--time",
                       "2026-03-01 09:30:15",
                       "--screen",
                       "s.txt",
                       "--sounds",
                       "b.txt",
                       "--mono",
                       "--read-only",
                       "--defer-commits",
                       "--printer",
                       "|lp -d x",
                       "--printer-text",
                       "utf8",
                       "--program-dir",
                       "/p",
                       "--home",
                       "/h"},
                      &options, &error))
        << error;
    EXPECT_EQ(options.data_folder, "/d");
    ASSERT_EQ(options.drives.size(), 2u);
    // The letter was given as a small a and is stored in upper case.
    EXPECT_EQ(options.drives[0].letter, 'A');
    EXPECT_EQ(options.drives[0].folder, "/floppy");
    EXPECT_FALSE(options.drives[0].read_only);
    // The :ro ending is taken off the folder and becomes the read-only flag, while A: without an
    // ending stays writable.
    EXPECT_EQ(options.drives[1].folder, "/ram");
    EXPECT_TRUE(options.drives[1].read_only);
    // The database name keeps the case it was typed in.
    EXPECT_EQ(options.database, "cust");
    EXPECT_TRUE(options.headless && options.monochrome && options.fixed_time_set);
    EXPECT_TRUE(options.read_only && options.defer_commits);
    // Day 20513 since 1970 times 86400 gives 1772323200, and 09:30:15 adds 34215 seconds.
    EXPECT_EQ(options.fixed_time, 1772357415);  // 2026-03-01 09:30:15 read as UTC
    EXPECT_EQ(options.key_script, "k.txt");
    EXPECT_EQ(options.screen_dump, "s.txt");
    EXPECT_EQ(options.sound_log, "b.txt");
    // The bar and the blanks stay in the text, as the whole command is one argument.
    EXPECT_EQ(options.printer, "|lp -d x");
    EXPECT_TRUE(options.printer_utf8);
    EXPECT_EQ(options.program_folder, "/p");
    EXPECT_EQ(options.home, "/h");
}

TEST(LauncherOptions, BadCommandLinesAreRefusedWithAReason) {
    // The cases cover an unknown option, a missing value, a word that belongs to no option, drives
    // without a folder or a proper letter, and times that are incomplete, out of range or followed
    // by extra text. February 30 has the right shape but is no calendar day, so checking the
    // digits alone would not refuse it.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--data"},
        {"stray"},
        {"--drive", "C"},
        {"--drive", "1=/x"},
        {"--drive", "A="},
        {"--time", "2026-02-30 10:00:00"},
        {"--time", "2026-01-01"},
        {"--time", "2026-01-01 24:00:00"},
        {"--time", "2026-01-01 10:00:00x"},
        {"--bell", "loud"},
        {"--printer-text", "latin1"},
    };
    for (const auto& words : cases) {
        // Fresh options and an empty error for each case, so a message left by the case before
        // cannot satisfy the check.
        Options options;
        std::string error;
        EXPECT_FALSE(parse(words, &options, &error)) << words[0];
        EXPECT_FALSE(error.empty()) << words[0];
        // The reason has to fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(LauncherOptions, FixedTimeIsWallTimeReadAsUtc) {
    long long seconds = 0;
    ASSERT_TRUE(parse_fixed_time("1970-01-01 00:00:00", &seconds));
    EXPECT_EQ(seconds, 0);
    ASSERT_TRUE(parse_fixed_time("2024-02-29 23:59:59", &seconds));
    // February 29 is day 19782, which begins at 1709164800; the last second of the day is 86399
    // later. The same date in 2023 is refused below because that year has no such day.
    EXPECT_EQ(seconds, 1709251199);
    EXPECT_FALSE(parse_fixed_time("2023-02-29 12:00:00", &seconds));
}

// The README's table of options and the usage text come from two places; every option the
// launcher takes must be in the table and the table must name no other (--help and --version
// share the row of -h).
TEST(LauncherOptions, TheReadmeTableListsEveryOption) {
    const char* source = std::getenv("QB_SOURCE_DIR");
    // Without the variable the test fails rather than being skipped, so the test run has to set it
    // to the source folder.
    ASSERT_NE(source, nullptr);
    std::ifstream readme(std::string(source) + "/README.md");
    ASSERT_TRUE(readme);
    std::set<std::string> in_table;
    for (std::string line; std::getline(readme, line);) {
        // Only rows whose first cell opens with a long option count; the shared row starts with -h
        // and is passed over.
        if (line.rfind("| `--", 0) != 0) continue;
        // The prefix is five characters long, so the name starts at index 5 and runs to the next
        // blank or backtick: both "--data DIR" and plain "--data" give "data".
        std::size_t end = line.find_first_of(" `", 5);
        in_table.insert(line.substr(5, end - 5));
    }
    std::set<std::string> taken;
    for (const std::string& name : option_names()) {
        // help and version are left out of the comparison with the table, yet the usage text must
        // still name them.
        if (name != "help" && name != "version") taken.insert(name);
        EXPECT_NE(std::string(usage_text()).find("--" + name), std::string::npos) << name;
    }
    // Comparing whole sets catches both an option without a row and a row without an option.
    EXPECT_EQ(in_table, taken);
}

}  // namespace
}  // namespace qb::launcher
