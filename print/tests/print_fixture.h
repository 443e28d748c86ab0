// Output tests: a framework test whose drive C: is a fresh host folder, with the printer target
// and the session's page settings under the test's control.
#pragma once

#include <filesystem>
#include <string>

#include "framework/tests/framework_fixture.h"

namespace qb::testing {

class PrintTest : public FrameworkTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder() const { return folder_; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, std::string_view bytes) const;
    // The printer target: a host file in the folder, or "|command args".
    static void set_printer_target(const std::string& target);

  private:
    std::filesystem::path folder_;
};

}  // namespace qb::testing
