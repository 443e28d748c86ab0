// Framework tests start programs through a stand-in that records each DOS name: a name in
// `present` "starts" by throwing ProgramStarted (a real start never returns); any other fails
// with `missing_error`.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tests/toolkit_fixture.h"

namespace qb::testing {

struct ProgramStarted {
    std::string name;
};

struct ProgramDisk {
    std::vector<std::string> started;
    std::set<std::string> present;
    int missing_error = 53;
    int file_closes = 0;
    int file_manager_commits = 0;
};

// A fresh, empty temporary folder named after the running test, mapped as drive C: of a headless
// machine (the only drive; C: current).  The caller removes it.
std::filesystem::path map_test_drive(std::string_view prefix);

class FrameworkTest : public ToolkitTest {
  public:
    static ProgramDisk& disk();

  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qb::testing
