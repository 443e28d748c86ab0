// QXVIEW started in a replace run (start mode 5) from the main menu, through the launcher: a
// program folder whose QXVIEW hands the real one that start mode (view/tests/replace_start.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/cp437_text.h"
#include "view/tests/run_fixture.h"

namespace qb::view::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::SessionResult;

constexpr int kLastName = 2;

class ReplaceStart : public RunSession {
  protected:
    void SetUp() override {
        RunSession::SetUp();
        const fs::path programs = QB_PROGRAMS_PATH;
        const fs::path folder = s.root() / "programs";
        fs::create_directories(folder);
        for (const fs::directory_entry& e : fs::directory_iterator(programs)) {
            if (e.path().filename() != "QXVIEW") {
                fs::create_symlink(e.path(), folder / e.path().filename());
            }
        }
        fs::create_symlink(QB_REPLACE_START_PATH, folder / "QXVIEW");
        s.program_dir(folder);
    }
};

TEST_F(ReplaceStart, StepsToTheFirstVisibleRecordOfTheOrderOrReportsTheEnd) {
    const std::vector<int> order = name_order();
    // All: the first record in index order.  Deleted with nothing deleted: the end, no record.
    // Not deleted after the first record was deleted: the second.
    s.type("V" + snap("all.txt") + "ODDOMV" + snap("none.txt") + "<Down>" + snap("none_down.txt") +
           "ODA" + "OD" + "ODNOMV" + snap("not_deleted.txt") + "ODAOM");
    const SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3) << r.error_text;
    struct Case {
        const char* snap;
        int record;
        char direction;
    } cases[] = {{"all.txt", order[0], 'F'},
                 {"none.txt", 0, 'R'},
                 {"none_down.txt", 0, 'R'},
                 {"not_deleted.txt", order[1], 'F'}};
    for (const Case& c : cases) {
        EXPECT_EQ(row_of(c.snap, 23).substr(0, 4), "VIEW") << c.snap;
        EXPECT_EQ(record_on(c.snap), c.record) << c.snap;
        EXPECT_EQ(row_of(c.snap, 23).back(), c.direction) << c.snap;
        EXPECT_EQ(row_of(c.snap, 25).substr(0, 13), "Change Enter ") << c.snap;
        const std::string last_name =
            c.record == 0 ? ""
                          : field_of(before[static_cast<std::size_t>(c.record - 1)], kLastName);
        EXPECT_EQ(trimmed(row_of(c.snap, 2).substr(25, 15)), last_name) << c.snap;
    }
    // The Deleted mode's first record, its start and the Down there each report the end.
    EXPECT_EQ(sounds(r, kBuzzSound), 3);
    std::vector<std::string> expected = before;
    expected[static_cast<std::size_t>(order[0] - 1)][0] = '*';
    expect_rows(expected);
}

}  // namespace
}  // namespace qb::view::testing
