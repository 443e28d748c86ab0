// Framework tests start programs through a stand-in that records each DOS name: a name in
// `present` "starts" by throwing ProgramStarted (a real start never returns); any other fails
// with `missing_error`.
#pragma once

#include <set>
#include <string>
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

class FrameworkTest : public ToolkitTest {
  public:
    static ProgramDisk& disk();

  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qb::testing
