// The system date and time: the real clock, or a fixed time set by the launcher for tests.
#pragma once

namespace qb::platform {

struct DateTime {
    int year, month, day;
    int hour, minute, second, hundredths;
};

DateTime now();

}  // namespace qb::platform
