// A headless session over a real machine block: key script, snapshots, sound log, the end of
// the keys, and a second program continuing the same script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/display.h"
#include "platform/console/key_queue.h"
#include "platform/console/keyboard.h"
#include "platform/console/speaker.h"
#include "platform/key_codes.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::console {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test an empty directory, a machine block and a headless configuration pointing into
// that directory. console_start() is left to the tests, because the script has to be written, or
// its path cleared, before it runs.
class HeadlessSession : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qb_headless_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run may have left under the same name; old sound lines would
        // otherwise stay in front of the new ones.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        ASSERT_TRUE(platform::create_machine_block(&error)) << error;
        platform::PlatformConfig& config = platform::platform_config();
        config.headless = 1;
        config.key_script = (dir_ / "session.keys").string();
        config.screen_dump = (dir_ / "screen.txt").string();
        config.sound_log = (dir_ / "sounds.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write_script(const std::string& text) { std::ofstream(dir_ / "session.keys") << text; }
    // Writes straight into screen memory and flushes nothing. There is no clipping: text beyond
    // column 80 runs on into the next row.
    void put_text(int row, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            platform::screen_memory().cells[row * platform::kScreenColumns + i] = {
                std::uint8_t(text[i]), 0x07};
    }

    fs::path dir_;
};

TEST_F(HeadlessSession, ScriptKeysSnapshotsAndSoundsArriveInOrder) {
    // The snapshot stands between a and b, so it has to show text put up after a was read. The
    // line break after <F10> yields no key: the next one read is Esc.
    write_script("ab<snap first.txt><F10>\n<Ahead><Esc>");
    console_start();
    EXPECT_EQ(read_key(), "a");
    put_text(0, "HELLO \xcd");
    EXPECT_EQ(read_key(), "b");
    EXPECT_EQ(read_key(), platform::keys::f(10));
    const std::string snapshot = read_file(dir_ / "first.txt");
    // Byte 0xCD is the double line of code page 437, three bytes in UTF-8. The 10 bytes compared
    // are thus 6 + 3 + 1 and cover eight cells.
    EXPECT_EQ(snapshot.substr(0, 10), "HELLO \xe2\x95\x90 ");
    EXPECT_EQ(std::count(snapshot.begin(), snapshot.end(), '\n'), 25);
    // The Esc after <Ahead> counts as typed already, before anything reads it.
    EXPECT_TRUE(key_waiting());
    tone(1000, 30);
    tone(4000, 5);
    EXPECT_EQ(read_file(dir_ / "sounds.txt"), "1000 30\n4000 5\n");
    EXPECT_EQ(read_key(), "\x1b");
    EXPECT_FALSE(key_waiting());
}

TEST_F(HeadlessSession, KeysRunningOutEndTheSessionWithStatusThreeAndTheScreen) {
    write_script("x");
    console_start();
    put_text(24, "LAST");
    EXPECT_EQ(read_key(), "x");
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test; the screen
    // file the child leaves behind can be read afterwards.
    EXPECT_EXIT(read_key(), ::testing::ExitedWithCode(3), "");
    // Each row is 80 characters and a newline, so row 24 starts at byte 24 * 81 = 1944, given one
    // byte per cell above it.
    EXPECT_EQ(read_file(dir_ / "screen.txt").substr(24 * 81, 4), "LAST");
}

TEST_F(HeadlessSession, TheNextProgramContinuesTheScript) {
    write_script("12<snap s.txt>3");
    console_start();
    EXPECT_EQ(read_key(), "1");
    // The position in the script has to survive this call: the next key is 2, not 1 again.
    console_start();  // what the next program does after exec: same block, fresh console
    EXPECT_EQ(read_key(), "2");
    EXPECT_EQ(read_key(), "3");
    EXPECT_TRUE(fs::exists(dir_ / "s.txt"));
}

TEST_F(HeadlessSession, ABadScriptStopsTheProgramWithTheLine) {
    write_script("ok\n<Nope>");
    EXPECT_EXIT(console_start(), ::testing::ExitedWithCode(2),
                "session.keys line 2: unknown key name <Nope>");
}

TEST_F(HeadlessSession, WithoutAScriptTheFirstKeyWaitEndsTheSession) {
    platform::platform_config().key_script.clear();
    console_start();
    // Asking for a waiting key must not end the session; only reading one does.
    EXPECT_FALSE(key_waiting());
    EXPECT_EXIT(read_key(), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qb::console
