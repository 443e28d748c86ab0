/*
 * Checks that attaching fails when the environment variable is unset, is not a number or names a
 * memory file of only 4096 bytes, and that attaching after a successful create shows the bytes
 * written before it.
 */
#include "platform/machine_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace qb::platform {
namespace {

TEST(MachineBlock, AttachRefusesAMissingOrDamagedBlock) {
    std::string error;
    unsetenv(kMachineFdVariable);
    EXPECT_FALSE(attach_machine_block(&error));
    EXPECT_NE(error.find("no machine block"), std::string::npos);

    setenv(kMachineFdVariable, "not-a-number", 1);
    EXPECT_FALSE(attach_machine_block(&error));

    int small = memfd_create("too-small", 0);
    ASSERT_GE(small, 0);
    ASSERT_EQ(ftruncate(small, 4096), 0);
    setenv(kMachineFdVariable, std::to_string(small).c_str(), 1);
    EXPECT_FALSE(attach_machine_block(&error));
    close(small);

    // The test sets no variable between this call and the attach below, so that attach depends on
    // what create leaves in place.
    ASSERT_TRUE(create_machine_block(&error)) << error;
    std::memset(session_bytes().data(), 0x5A, 4);
    screen_memory().cells[0].character = 'Q';
    // A second mapping of the same descriptor sees the same bytes (as the next program does).
    ASSERT_TRUE(attach_machine_block(&error)) << error;
    EXPECT_EQ(session_bytes()[3], 0x5A);
    EXPECT_EQ(screen_memory().cells[0].character, 'Q');
}

}  // namespace
}  // namespace qb::platform
