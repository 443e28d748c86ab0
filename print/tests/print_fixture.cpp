/*
 * Gives each print test a private temporary folder as drive C: and puts printer configuration,
 * session and output state back to known values. The base fixture is set up first and torn down
 * last, since the steps here write over the session it works with.
 */
#include "print/tests/print_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/platform_config.h"
#include "platform/session.h"
#include "print/line_codes.h"
#include "print/output.h"

namespace qb::testing {

void PrintTest::SetUp() {
    FrameworkTest::SetUp();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qb-print-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    platform::PlatformConfig& config = platform::platform_config();
    for (platform::DriveMapping& drive : config.drives) drive = platform::DriveMapping{};
    config.drives[0].letter = 'C';
    config.drives[0].host_root.assign(folder_.string());
    config.current_drive = 'C';
    config.printer_target.clear();
    config.printer_utf8 = 0;
    SessionRecord& s = platform::session();
    s.data_drive = "C:";
    s.data_dir = "";
    s.program_drive = "P:";
    s.fixed_disk_flag = 1;
    s.printing = PrintingState{};
    disk().present = {"QXMAIN"};
    // Output state outlives a single test, so it is replaced here.
    printing::output() = printing::OutputState{};
    printing::set_print_clock(printing::PrintClock{"19900301", 9, 5});
}

void PrintTest::TearDown() {
    std::filesystem::remove_all(folder_);
    FrameworkTest::TearDown();
}

std::string PrintTest::read(const std::string& name) const {
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void PrintTest::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << bytes;
}

void PrintTest::set_printer_target(const std::string& target) {
    platform::platform_config().printer_target.assign(target);
}

}  // namespace qb::testing
