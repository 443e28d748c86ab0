// The system date and time: the real clock, or a fixed time set by the launcher for tests.
#pragma once

#include <ctime>

namespace qb::platform {

struct DateTime {
    int year, month, day;
    int hour, minute, second, hundredths;
};

DateTime now();

// The host's local time of `seconds` since 1970 (hundredths 0): a file's modification time.
DateTime local_time_of(std::time_t seconds);

}  // namespace qb::platform
