// In-process QXMAIN screen tests: a temporary folder as drive C: (data in its root, programs in
// C:\QB\), the test keyboard, and the framework's program-start stand-in.  run() plays keys into
// QXMAIN until they run out or another program starts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/tests/framework_fixture.h"

namespace qb::qxmain::testing {

struct Ending {
    bool keys_ran_out = false;
    std::string program_started;  // the DOS name, when a program started
};

class QxmainTest : public qb::testing::FrameworkTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Plays `keys` into QXMAIN from its start-up.
    Ending run(std::vector<std::string> keys);

    const std::filesystem::path& data() const { return data_; }
    const std::filesystem::path& programs() const { return programs_; }
    bool data_has(const std::string& name) const;
    std::string screen_text() const;  // all 25 rows, each ended by '\n'

    static std::string key(char c) { return std::string(1, c); }
    static std::string f(int n);
    static std::string page_down();
    static std::string page_up();
    static std::string up();
    static std::string down();
    // One key per character of a text.
    static std::vector<std::string> typed(const std::string& text);

  private:
    Ending catch_ending(void (*body)(void*), void* context);
    std::filesystem::path root_, data_, programs_;
};

}  // namespace qb::qxmain::testing
