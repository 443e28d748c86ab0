// The clock: the host's local time, or a fixed time from the launcher.  A fixed clock with an
// origin runs on from the configured moment with real elapsed time; without one it stays at that
// moment, so every screen and report of a session shows the same date and time, run after run
// (waits are bounded by the steady clock, not by this one).
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

#include "platform/machine_layout.h"

namespace qb::platform {
namespace {

DateTime from_seconds(std::time_t seconds, long microseconds, bool as_utc) {
    std::tm parts{};
    if (as_utc) {
        gmtime_r(&seconds, &parts);
    } else {
        localtime_r(&seconds, &parts);
    }
    return {parts.tm_year + 1900,
            parts.tm_mon + 1,
            parts.tm_mday,
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            static_cast<int>(microseconds / 10000)};
}

}  // namespace

DateTime local_time_of(std::time_t seconds) {
    return from_seconds(seconds, 0, false);
}

DateTime now() {
    timeval current{};
    gettimeofday(&current, nullptr);
    const PlatformConfig& config = detail::layout().config;
    if (!config.fixed_time_set) return from_seconds(current.tv_sec, current.tv_usec, false);
    // The fixed time is wall time encoded as if it were UTC; it runs from the session's start.
    std::int64_t start = detail::layout().config.fixed_time_origin;
    std::int64_t elapsed = start == 0 ? 0 : current.tv_sec - start;
    if (elapsed < 0) elapsed = 0;
    return from_seconds(static_cast<std::time_t>(config.fixed_time + elapsed), current.tv_usec,
                        true);
}

}  // namespace qb::platform
