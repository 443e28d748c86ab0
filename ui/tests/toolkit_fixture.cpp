/*
 * Gives each toolkit test a known starting state and the means to feed keys and read back the
 * screen. SetUp creates the machine block once per process, then resets the session record,
 * screen, key queue, sounds and current colour before every test. The helpers go through the
 * console's test queue and the screen routines, so a test sees the same cells and keys as the code
 * it calls. All of this state is shared by the process, so tests must not run in parallel threads.
 */
#include "ui/tests/toolkit_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "platform/console/key_queue.h"
#include "platform/console/keyboard.h"
#include "platform/key_codes.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace qb::testing {
namespace {

namespace keys = platform::keys;

void fill_key_table(KeyTable& table) {
    // The table is indexed by key number, so f[1] is F1 and f[0] is not set here.
    for (int n = 1; n <= 10; ++n) table.f[n] = keys::f(n);
    table.up = ext(keys::kScanUp);
    table.down = ext(keys::kScanDown);
    table.left = ext(keys::kScanLeft);
    table.right = ext(keys::kScanRight);
    table.page_up = ext(keys::kScanPageUp);
    table.page_down = ext(keys::kScanPageDown);
    table.first_item = ext(keys::kScanHome);
    table.last_item = ext(keys::kScanEnd);
    table.column_jump_left = ext(keys::kScanCtrlLeft);
    table.column_jump_right = ext(keys::kScanCtrlRight);
    table.five_forward = ext(keys::kScanCtrlPageDown);
    table.five_back = ext(keys::kScanCtrlPageUp);
    table.first_column = ext(keys::kScanCtrlHome);
    table.last_column = ext(keys::kScanCtrlEnd);
    table.main_menu = ext(keys::kScanAltF10);
}

void fill_colours(ColourTable& colours) {
    // The third pair swaps the normal colours, and the fourth adds 16 to the normal foreground,
    // which sets blink: 7 + 16 = 23.
    colours.screen = {kScreenNormal, kScreenHighlight, {0, 7}, {23, 0}};
    colours.message = {kMessageNormal, kMessageHighlight, {1, 14}, {30, 1}};
    colours.alternate = colours.screen;
    colours.value = kValueColour;
    colours.key = kKeyColour;
    colours.bar = kBarColour;
}

}  // namespace

std::filesystem::path map_test_drive(std::string_view prefix) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side out of each other's folders. A test
    // must be running, since current_test_info() is null otherwise.
    fs::path root = fs::temp_directory_path() /
                    (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    platform::PlatformConfig& config = platform::platform_config();
    // Starting from a fresh configuration drops the drives mapped by an earlier test.
    config = platform::PlatformConfig{};
    config.drives[0].letter = 'C';
    config.drives[0].host_root = root.string();
    config.current_drive = 'C';
    config.headless = 1;
    return root;
}

std::string enter() {
    return std::string(1, keys::kEnter);
}
std::string escape() {
    return std::string(1, keys::kEscape);
}
std::string ext(unsigned char scan) {
    return keys::extended(scan);
}
std::string main_menu_key() {
    return ext(keys::kScanAltF10);
}

std::vector<std::string> typed_keys(std::initializer_list<std::string> list) {
    std::vector<std::string> out;
    for (const std::string& k : list) {
        // An extended key also has more than one character, but its leading NUL keeps it whole.
        // For example, "ab" becomes two keys and ext(...) stays one.
        if (k.size() > 1 && k[0] != '\0') {
            for (char c : k) out.emplace_back(1, c);
        } else {
            out.push_back(k);
        }
    }
    return out;
}

void ToolkitTest::SetUp() {
    // The static runs the creation for the first test only; if it fails, every later test stops at
    // the assertion below too.
    static const bool created = [] {
        std::string error;
        return platform::create_machine_block(&error);
    }();
    ASSERT_TRUE(created);
    auto bytes = platform::session_bytes();
    // Zeroing has to come before the tables are filled, or it would wipe them.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    SessionRecord& record = platform::session();
    fill_key_table(record.keys);
    fill_colours(record.colours);
    record.rule_char = 205;
    record.beep_mode = 1;
    record.help_mode = 1;
    record.program_drive = "C:";
    platform::ScreenMemory& screen = platform::screen_memory();
    std::fill(std::begin(screen.cells), std::end(screen.cells), platform::ScreenCell{' ', 7});
    // Keys and sounds left by an earlier test are dropped, so they can't reach this one.
    press({});
    console::discard_pending_keys();
    console::take_sounds();
    ui::set_colour(kScreenNormal);
}

void ToolkitTest::TearDown() {
    // A leftover key means that the code under test stopped reading sooner than the test expected.
    EXPECT_EQ(console::queued_test_keys(), 0u) << "keys left unread";
}

void ToolkitTest::press(std::vector<std::string> keys) {
    console::queue_test_keys(std::move(keys));
}

std::vector<std::string> ToolkitTest::sounds() {
    return console::take_sounds();
}

std::string ToolkitTest::text_at(int row, int column, int length) {
    // The length of the buffer tells the read how many cells to fetch.
    std::string text(static_cast<std::size_t>(length), '\0');
    ui::scr_read_chars(ui::screen_fields(), row, column, text);
    return text;
}

std::uint8_t ToolkitTest::attr_at(int row, int column) {
    std::string attribute(1, '\0');
    ui::scr_read_attrs(ui::screen_fields(), row, column, attribute);
    return static_cast<std::uint8_t>(attribute[0]);
}

std::uint8_t ToolkitTest::attr_of(ColourPair colour) {
    // Uses the toolkit's own packing, which the AttributeOf test checks against literal values.
    return ui::attribute_of(colour.foreground, colour.background);
}

}  // namespace qb::testing
