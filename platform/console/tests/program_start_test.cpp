/*
 * Tests how one program hands the machine block to the next, with real processes where a case
 * needs them. For the hand-over the test forks, and the child replaces itself with this same
 * binary, where a static object notices an environment variable and answers through shared screen
 * memory and its exit code. The other tests cover the error codes of failed starts, the message
 * and exit code 2 of start_program, and the blocks that attaching refuses. The environment and the
 * block belong to the whole process, so the tests set or clear what they depend on.
 */
#include "platform/console/program_start.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::console {
namespace {

constexpr const char* kChildVariable = "QB_PLATFORM_TEST_CHILD";

// When this test program is started again by exec_program it plays the next program: it
// attaches the block it was handed, checks what the parent left and answers in the screen.
struct ExecChild {
    // Runs during static initialisation, so the started child ends before main and runs no tests.
    // The exit code tells the parent what failed: 10 for attaching, 11 for wrong contents, and 20
    // or more when exec itself failed.
    ExecChild() {
        if (std::getenv(kChildVariable) == nullptr) return;
        std::string error;
        if (!platform::attach_machine_block(&error)) _exit(10);
        if (platform::session_bytes()[0] != 0xA5 ||
            platform::screen_memory().cells[0].character != 'P')
            _exit(11);
        // Writes a cell the parent left alone, so finding it there proves that both processes
        // share the memory and do not hold copies.
        platform::screen_memory().cells[1].character = 'C';
        _exit(0);
    }
} g_exec_child;

TEST(ProgramStart, ExecHandsTheMachineBlockToTheNextProgram) {
    std::string error;
    ASSERT_TRUE(platform::create_machine_block(&error)) << error;
    platform::session_bytes()[0] = 0xA5;
    platform::screen_memory().cells[0].character = 'P';
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Even a descriptor someone marked close-on-exec is handed on.
        fcntl(platform::machine_block_fd(), F_SETFD, FD_CLOEXEC);
        // Set after the fork, so only the child's environment changes and the parent keeps running
        // as a test program.
        setenv(kChildVariable, "1", 1);
        int failure = exec_program("/proc/self/exe");
        // Reached only when exec failed. The remainder keeps the code below 120, within the eight
        // bits of an exit status and clear of 10 and 11: error 2 gives 22.
        _exit(20 + failure % 100);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(platform::screen_memory().cells[1].character, 'C');
}

// exec_program is called in the test process itself, so these names must be ones that cannot
// start; a success would replace the running tests.
TEST(ProgramStart, ExecFailuresAreDosErrors) {
    std::string error;
    ASSERT_TRUE(platform::create_machine_block(&error)) << error;
    EXPECT_EQ(exec_program("/no/such/QXVIEW"), platform::kDosFileNotFound);
    EXPECT_EQ(exec_program(""), platform::kDosBadName);
    EXPECT_EQ(exec_program("/"), platform::kDosAccessError);
}

TEST(ProgramStart, AProgramWithoutAMachineBlockSaysSoAndEnds) {
    unsetenv(platform::kMachineFdVariable);
    // EXPECT_EXIT runs the call in a child process and searches its error output for the text, so
    // start_program can end without ending the tests.
    EXPECT_EXIT(start_program("QXVIEW"), ::testing::ExitedWithCode(2), "QXVIEW: no machine block");
}

TEST(ProgramStart, ADamagedDriveMapEndsTheProgram) {
    std::string error;
    ASSERT_TRUE(platform::create_machine_block(&error)) << error;
    platform::platform_config().current_drive = 'C';
    EXPECT_EXIT(start_program("QXMAIN"), ::testing::ExitedWithCode(2),
                "QXMAIN: damaged machine block: the current drive is not mapped");
    // Maps drive C so that the earlier complaint no longer applies and the relative host folder is
    // what gets refused.
    platform::platform_config().drives[0].letter = 'C';
    platform::platform_config().drives[0].host_root.assign("relative/folder");
    EXPECT_EXIT(start_program("QXMAIN"), ::testing::ExitedWithCode(2), "bad drive map");
}

TEST(MachineBlock, AttachRefusesAClosedDescriptorAndADamagedHeader) {
    std::string error;
    setenv(platform::kMachineFdVariable, "987", 1);
    EXPECT_FALSE(platform::attach_machine_block(&error));
    EXPECT_NE(error.find("no machine block"), std::string::npos);
    // A number followed by other text must be refused, not read as descriptor 12.
    setenv(platform::kMachineFdVariable, "12abc", 1);
    EXPECT_FALSE(platform::attach_machine_block(&error));

    ASSERT_TRUE(platform::create_machine_block(&error)) << error;
    std::string variable = std::getenv(platform::kMachineFdVariable);
    // A second shared mapping of the same descriptor lets the test damage single header bytes that
    // attaching will then see.
    std::size_t size = lseek(platform::machine_block_fd(), 0, SEEK_END);
    void* bytes =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, platform::machine_block_fd(), 0);
    ASSERT_NE(bytes, MAP_FAILED);
    static_cast<char*>(bytes)[0] = 'X';  // magic
    EXPECT_FALSE(platform::attach_machine_block(&error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
    // Puts the first byte right again, so that the version alone can cause the next refusal.
    static_cast<char*>(bytes)[0] = 'Q';
    static_cast<char*>(bytes)[8] = 99;  // version
    EXPECT_FALSE(platform::attach_machine_block(&error));
    static_cast<char*>(bytes)[8] = 1;
    // With both bytes restored attaching works, which shows that the refusals came from those
    // bytes.
    EXPECT_TRUE(platform::attach_machine_block(&error)) << error;
    munmap(bytes, size);
}

}  // namespace
}  // namespace qb::console
