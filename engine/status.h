// Engine status: a small value that costs nothing on success and, on failure, says what went
// wrong and where.  The file manager maps these onto its numeric statuses and detail codes.
#pragma once

#include <cstdint>
#include <string>

namespace qb::engine {

enum class Code : std::uint8_t {
    ok = 0,
    not_found,      // a seek found no exact match (the cursor is on the next greater key)
    end_of_index,   // no further / no earlier entry
    out_of_range,   // record number outside 1..count
    corrupt,        // the file's bytes contradict its format
    not_this_kind,  // not a data / index / memo file at all
    io_error,       // the operating system refused a read, write or sync
    invalid,        // the caller passed something unusable (bad key length, closed slot ...)
    no_space,       // a limit of the format was reached (65 535 records, file size)
};

struct Status {
    Code code = Code::ok;
    std::uint16_t detail = 0;  // the engine's own detail code, see file_manager.h
    std::uint64_t offset = 0;  // file offset where the fault was noticed, when known
    std::string message;       // human-readable, for logs and tests

    bool ok() const { return code == Code::ok; }
    static Status success() { return {}; }
    static Status error(Code code, std::uint16_t detail, std::string message,
                        std::uint64_t offset = 0) {
        return {code, detail, offset, std::move(message)};
    }
};

}  // namespace qb::engine
