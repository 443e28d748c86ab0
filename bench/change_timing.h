// Timing of program changes, kept in the machine block so that it survives every exec: the tail
// of the session area, past the SessionRecord (which the benchmark programs leave alone).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/machine_block.h"
#include "records/session_record.h"

namespace qb::bench {

inline constexpr int kChangeSamples = 1000;

struct ChangeTiming {
    std::uint32_t changes = 0;     // samples taken so far
    std::int64_t key_read_ns = 0;  // monotonic time when the key that starts the next program came
    std::uint32_t sample_ns[kChangeSamples];
};

static_assert(sizeof(SessionRecord) + sizeof(ChangeTiming) <= platform::kSessionBytes,
              "the timing block must fit behind the session record");

inline ChangeTiming& change_timing() {
    auto bytes = platform::session_bytes();
    return *reinterpret_cast<ChangeTiming*>(bytes.data() + bytes.size() - sizeof(ChangeTiming));
}

inline std::int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace qb::bench
