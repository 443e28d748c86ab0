/*
 * Sets up QXMAIN to run inside the test process and turns the ways a run stops into an Ending.
 * SetUp makes a host folder serve as drive C:, installs the DOS services and fills the session
 * record; run() then queues keys and calls run_qxmain(), whose exceptions catch_ending() sorts.
 * Between runs of one test the fixture resets nothing, so a later run sees the session the earlier
 * one left.
 */
#include "main/screens/tests/qxmain_fixture.h"

#include <unistd.h>

#include <fstream>

#include "db/database_open.h"
#include "db/file_manager.h"
#include "db/status_check.h"
#include "main/screens/database_options.h"
#include "main/screens/dos_services.h"
#include "main/screens/main_menu.h"
#include "main/screens/start_up.h"
#include "platform/console/key_queue.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "ui/screen.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;

// Static, so the pointer handed to install_dos_services() stays valid from test to test.
PlatformDos& dos() {
    static PlatformDos services;
    return services;
}

}  // namespace

void QxmainTest::SetUp() {
    FrameworkTest::SetUp();
    root_ = qb::testing::map_test_drive("qxmain");
    data_ = root_;
    programs_ = root_ / "QB";
    fs::create_directories(programs_);
    platform::platform_config().program_dir = programs_.string();
    install_dos_services(&dos());
    db::fm_set_name_resolver(&platform::dos_host_name);
    db::set_program_kind(db::ProgramKind::main);
    SessionRecord& s = platform::session();
    s.data_drive = "C:";
    s.data_dir = "\\";
    s.program_drive = "C:";
    s.program_dir = "\\QB\\";
    s.display_type = 3;
    s.date_separator_field = "/";
    // These two live outside the session record, so they are reset by hand; otherwise one test's
    // choice would reach the next.
    previous_database().clear();
    database_options_selection() = 0;
    // QXINDEX, QXSETUP and others aren't listed, so choosing them gives the disk notice.
    disk().present = {"QXVIEW", "QXSEARCH", "QXREPRTP", "QXLABELP", "QXMAIN"};
}

void QxmainTest::TearDown() {
    // Closed while its folder still exists.
    db::close_database();
    fs::remove_all(root_);
    FrameworkTest::TearDown();
}

// Exceptions other than these two pass through to the test framework.
Ending QxmainTest::catch_ending(void (*body)(void*), void* context) {
    Ending ending;
    try {
        body(context);
    } catch (const console::KeysExhausted&) {
        ending.keys_ran_out = true;
    } catch (const qb::testing::ProgramStarted& started) {
        ending.program_started = started.name;
    }
    return ending;
}

Ending QxmainTest::run(std::vector<std::string> keys) {
    press(std::move(keys));
    return catch_ending([](void*) { run_qxmain(); }, nullptr);
}

bool QxmainTest::data_has(const std::string& name) const {
    return fs::exists(data_ / name);
}

std::string QxmainTest::screen_text() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += row_text(row) + "\n";
    return text;
}

std::string QxmainTest::f(int n) {
    return keys::f(n);
}
std::string QxmainTest::page_down() {
    return keys::extended(keys::kScanPageDown);
}
std::string QxmainTest::page_up() {
    return keys::extended(keys::kScanPageUp);
}
std::string QxmainTest::up() {
    return keys::extended(keys::kScanUp);
}
std::string QxmainTest::down() {
    return keys::extended(keys::kScanDown);
}

std::vector<std::string> QxmainTest::typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

}  // namespace qb::qxmain::testing
