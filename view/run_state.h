// The state of QXVIEW's runs through the records: Locate, Hop and Replace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb::view {

struct LocateState {
    std::string text;          // upper-cased
    std::vector<bool> fields;  // one mark per screen field (entry 0 unused)
    bool mode = false;         // a match is shown: F9 ends Locate mode, F10 goes on
};

struct ReplaceState {
    std::string what;  // upper-cased
    std::string with;  // as typed
    std::vector<bool> fields;
    bool verify = false;
    bool running = false;       // the entry screen was opened from the run: Replace_mode resumes it
    int matched = 0;            // records that held the text in this run
    std::vector<bool> visited;  // records already dealt with (a changed key may move a record
                                // further along the index order: it is not taken twice)
    std::uint16_t at_record = 0;  // where the run stopped for the entry screen
    std::uint32_t at_position = 0;
    bool at_deleted = false;
};

struct RunState {
    LocateState locate;
    ReplaceState replace;
};

}  // namespace qb::view
