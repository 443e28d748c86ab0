// Whole QXVIEW sessions through the launcher, from the main menu, on the demo database: the
// record screen, moving through the records, finding, changing, entering, deleting.  After each
// session python3-dbfread reads the data file and the index checker walks every index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_database.h"
#include "tests/session_helper.h"
#include "view/tests/view_files.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::Session;
using qb::testing::SessionResult;

const std::string kBeep = "1000 30";
const std::string kBuzz = "100 15";
const char* const kIndexes[] = {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"};

std::vector<std::string> split(const std::string& row) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = row.find('|', start);
        parts.push_back(row.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

// Field i (1-based) of a dbfread row (the row starts with the deletion mark).
std::string field_of(const std::string& row, int i) {
    return split(row.substr(1))[static_cast<std::size_t>(i - 1)];
}

class ViewSession : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string csv = file_bytes(QB_DEMO_CSV_PATH);
        ASSERT_EQ(demo::write_demo_database(csv, s.data_dir().string()), "");
        s.option("--db").option("CUSTOMER");
        before = rows();
        ASSERT_EQ(before.size(), 300u);
    }

    std::vector<std::string> rows() const { return dbfread_rows(s.data_dir() / "CUSTOMER.DBF"); }

    // Every index holds every record once, in key order, under the record's own key.
    void expect_indexes_sound() const {
        const std::size_t records = rows().size();
        for (const char* name : kIndexes) {
            IndexCheck check = check_index_file(s.data_dir() / name, s.data_dir() / "CUSTOMER.DBF");
            EXPECT_TRUE(check.sound) << name << "\n" << check.report;
            EXPECT_EQ(check.entries, records) << name;
        }
    }

    // Record numbers in the name index's order (LASTNAME+FIRSTNAME, then record number).
    std::vector<int> name_order() const {
        std::vector<std::string> all = rows();
        std::vector<int> order(all.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i + 1);
        auto key = [&](int r) {
            std::string last = field_of(all[static_cast<std::size_t>(r - 1)], 2);
            std::string first = field_of(all[static_cast<std::size_t>(r - 1)], 3);
            last.resize(15, ' ');
            first.resize(12, ' ');
            return last + first;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
        return order;
    }

    std::string snap(const std::string& name) {
        return "<snap " + (s.root() / name).string() + ">";
    }
    std::vector<std::string> screen(const std::string& name) const {
        std::vector<std::string> lines;
        std::string text = file_bytes(s.root() / name);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::string row_of(const std::string& name, int row) const {
        std::vector<std::string> lines = screen(name);
        return row >= 1 && row <= static_cast<int>(lines.size())
                   ? lines[static_cast<std::size_t>(row - 1)]
                   : "";
    }
    bool shows(const std::string& name, const std::string& text) const {
        return file_bytes(s.root() / name).find(text) != std::string::npos;
    }
    // The record number on a snapped status line.
    int record_on(const std::string& name) const {
        const std::string line = row_of(name, 23);
        const std::size_t at = line.find("Record :");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
    }

    Session s;
    std::vector<std::string> before;
};

// The status line as laid out: the frame character with the words at their columns.
std::string status_line(const std::map<int, std::string>& words) {
    std::vector<std::string> cells(80, "\u2550");  // character 205 of code page 437
    for (const auto& [column, word] : words) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            cells[static_cast<std::size_t>(column - 1) + i] = std::string(1, word[i]);
        }
    }
    std::string line;
    for (const std::string& c : cells) line += c;
    return line;
}

TEST_F(ViewSession, TheFirstRecordInIndexOrderAndTheStatusLine) {
    const std::vector<int> order = name_order();
    s.type("V" + snap("first.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    const int first = order[0];
    EXPECT_EQ(row_of("first.txt", 23), status_line({{1, "VIEW"},
                                                    {25, " Record :   " + std::to_string(first)},
                                                    {60, " Page : 1"},
                                                    {80, "F"}}));
    EXPECT_NE(row_of("first.txt", 2).find(field_of(before[static_cast<std::size_t>(first - 1)], 2)),
              std::string::npos);
    EXPECT_EQ(row_of("first.txt", 2).substr(0, 25), "   2 LASTNAME          : ");
    EXPECT_EQ(row_of("first.txt", 25).substr(0, 78),
              "Change Enter Browse  Find Locate  Delete UnDelete  Indexes  MainMenu Other    ");
    EXPECT_TRUE(r.shows("M A I N   M E N U")) << r.screen_text();
    EXPECT_EQ(rows(), before);
}

TEST_F(ViewSession, MovingThroughTheIndexOrder) {
    const std::vector<int> order = name_order();
    const int n = static_cast<int>(order.size());
    struct Step {
        const char* keys;
        int position;  // in index order, 0-based
        const char* direction;
    } steps[] = {
        {"<Down>", 1, "F"},    {"<Down>", 2, "F"},      {"<Up>", 1, "R"},   {"<Space>", 0, "R"},
        {"<End>", n - 1, "R"}, {"<Space>", n - 2, "R"}, {"<Home>", 0, "F"}, {"<Tab>", 10, "F"},
        {"<S-Tab>", 0, "F"},   {"<Up>", 0, "F"},  // the buzz at the first record, turning forward
    };
    s.type("V");
    int i = 0;
    for (const Step& step : steps) {
        s.type(std::string(step.keys) + snap("step" + std::to_string(i++) + ".txt"));
    }
    s.type("OJL" + snap("jump_last.txt") + "S-3<Enter>" + snap("skip.txt") + "JF" +
           snap("jump_first.txt") + "JX<Esc>" + snap("jump_other.txt") + "O");
    s.type("<PgDn>" + snap("page.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    i = 0;
    for (const Step& step : steps) {
        const std::string name = "step" + std::to_string(i++) + ".txt";
        EXPECT_EQ(record_on(name), order[static_cast<std::size_t>(step.position)])
            << step.keys << " " << name;
        EXPECT_EQ(row_of(name, 23).substr(row_of(name, 23).size() - 1), step.direction) << name;
    }
    EXPECT_EQ(record_on("jump_last.txt"), order[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(record_on("jump_first.txt"), order[0]);
    EXPECT_EQ(record_on("jump_other.txt"), order[0]);
    EXPECT_NE(row_of("jump_last.txt", 25).find("Replace   Display mode   Hop  Skip  Jump   Other"),
              std::string::npos);
    EXPECT_EQ(record_on("skip.txt"), order[static_cast<std::size_t>(n - 4)]);
    EXPECT_EQ(row_of("skip.txt", 23).back(), 'R');
    // One page only: PgDn buzzes and the page stays.
    EXPECT_NE(row_of("page.txt", 23).find(" Page : 1"), std::string::npos);
    EXPECT_EQ(std::count(r.sounds.begin(), r.sounds.end(), kBuzz), 3);  // Up, JX, PgDn
    EXPECT_EQ(rows(), before);
    expect_indexes_sound();
}

TEST_F(ViewSession, FindByKeyAndByRecordNumber) {
    const std::vector<int> order = name_order();
    // The first key not below "Smith", found from the end of the order.
    std::size_t smith = 0;
    while (field_of(before[static_cast<std::size_t>(order[smith] - 1)], 2) < "Smith") ++smith;
    s.type("V<End>F" + snap("key_prompt.txt") + "Smith<Enter>" + snap("smith.txt") + "<Down>" +
           snap("after_smith.txt"));
    s.type("FZZZ<Enter>" + snap("past_last.txt"));
    // Record-number order: the number itself, a number beyond the file asks again.
    s.type("IA" + snap("by_number.txt") + "F" + snap("number_prompt.txt") + "999<Enter>150<Enter>" +
           snap("record150.txt") + "<Down>" + snap("record151.txt") + "F<Enter>" +
           snap("kept.txt") + "M");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    EXPECT_EQ(row_of("key_prompt.txt", 24).substr(0, 27), "Which LASTNAME+FIRSTNAME : ");
    EXPECT_EQ(record_on("smith.txt"), order[smith]);
    EXPECT_EQ(record_on("after_smith.txt"), order[smith + 1]);  // stepping goes on from there
    EXPECT_EQ(record_on("past_last.txt"), order.back());
    EXPECT_EQ(row_of("past_last.txt", 23).back(), 'R');
    EXPECT_EQ(row_of("number_prompt.txt", 25).substr(0, 22), "Which RECORD NUMBER : ");
    EXPECT_EQ(record_on("record150.txt"), 150);
    EXPECT_EQ(record_on("record151.txt"), 151);
    EXPECT_EQ(record_on("kept.txt"), 151);
    EXPECT_GE(std::count(r.sounds.begin(), r.sounds.end(), kBuzz), 2);
    EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace qb::view::testing
