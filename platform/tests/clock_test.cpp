/*
 * Checks the three ways now() gets its time: frozen at fixed_time, running on from it, or taken
 * from the host clock.
 */
#include "platform/clock.h"

#include <ctime>

#include <gtest/gtest.h>

#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::platform {
namespace {

// The cases share one configuration and switch mode by changing its fields between calls.
TEST(Clock, FixedTimeStaysOrRunsOnFromItsOrigin) {
    std::string error;
    ASSERT_TRUE(create_machine_block(&error)) << error;
    PlatformConfig& config = platform_config();
    config.fixed_time_set = 1;
    config.fixed_time = 951826330;  // 2000-02-29 12:12:10, wall time read as UTC
    config.fixed_time_origin = 0;
    DateTime frozen = now();
    EXPECT_EQ(frozen.year, 2000);
    EXPECT_EQ(frozen.month, 2);
    EXPECT_EQ(frozen.day, 29);
    EXPECT_EQ(frozen.hour, 12);
    EXPECT_EQ(frozen.minute, 12);
    EXPECT_EQ(frozen.second, 10);

    // 3600 seconds past 12:12:10 is 13:12:10, so a few seconds of test run time cannot change the
    // hour.
    config.fixed_time_origin = std::time(nullptr) - 3600;  // the session began an hour ago
    DateTime running = now();
    EXPECT_EQ(running.hour, 13);
    EXPECT_EQ(running.day, 29);

    config.fixed_time_set = 0;
    std::time_t host = std::time(nullptr);
    std::tm local{};
    localtime_r(&host, &local);
    EXPECT_EQ(now().year, local.tm_year + 1900);
}

}  // namespace
}  // namespace qb::platform
