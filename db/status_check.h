// The status check that follows every file-manager call, and the error box it opens.
//
// Each program carries its own variant of the check (set once at program start):
//   main         QXMAIN: status 2 or detail 202..310 is " is not a QUILLBASE data file! " and
//                marks the open failed; details 1590, 4290, 390 and 1402 count as success.
//   view         QXVIEW: statuses 9, 11, 7 and 3 are handed back to the record screen, which
//                owns the direction and the modes they change; an index file never offers Re-try.
//   search_print QXSEARCH, QXREPRTP, QXLABELP: details 390, 1402, 1590 and statuses 9 and 11 are
//                no error; an index file never offers Re-try.
// Statuses 0 and 8 are success everywhere.  Anything else opens the error box on rows 24 and 25:
// Re-try repeats the call, Exit leaves for the main menu (and does not return).
#pragma once

#include <cstdint>
#include <string>

#include "records/fixed_string.h"

namespace qb::db {

enum class ProgramKind { main, view, search_print };

// Where the check fetches the details of the last failure: fm_error_detail, fm_error_aux and
// fm_error_location.  Unbound, the resident file manager's own are used (tests bind others).
struct ErrorSource {
    int (*detail)() = nullptr;
    int (*aux)() = nullptr;
    std::uint16_t (*location)() = nullptr;
};
void set_error_source(ErrorSource source);

// Called once in main() before the first file-manager call (default: main).
void set_program_kind(ProgramKind kind);
ProgramKind program_kind();

enum class CheckResult {
    done,         // success, or a status this program treats as none
    retry,        // the user chose Re-try: repeat the call
    not_ours,     // QXMAIN: not a data file of this system; the message was shown
    browse_end,   // QXVIEW: status 9 or 11 (the caller's status tells which end)
    no_key,       // QXVIEW: status 7, after the beep
    out_of_range  // QXVIEW: status 3
};

// Checks one status.  `browsing` and `replacing` are QXVIEW's mode flags (ignored elsewhere):
// 9 and 11 come back as browse_end only in BROWSE, 7 as no_key only outside Replace mode.
CheckResult check_status(int status, bool browsing = false, bool replacing = false);

// Runs a file-manager call and its status check, repeating it while the user chooses Re-try.
// Returns the last status.  `call` returns the call's status.
template <typename Call>
int checked(Call&& call) {
    for (;;) {
        const int status = call();
        // Success needs no call: a search checks one status for every record it reads.
        if (status == 0 || check_status(status) != CheckResult::retry) return status;
    }
}

// What the check does with a status and the detail code of the last failure (pure).  `detail`
// is only looked at by the variants that fetch it (main, search_print).
enum class StatusVerdict { success, box, not_ours, browse_end, no_key, out_of_range };
StatusVerdict classify_status(ProgramKind kind, int status, int detail, bool browsing,
                              bool replacing);
// True when the variant fetches fm_error_detail before deciding.
bool needs_detail(ProgramKind kind, int status);

// What the error box shows, from the file manager's error location word, detail code and
// status (pure, for the box and its tests).
struct ErrorBoxText {
    std::string message;  // row 24, column 1
    std::string id_line;  // QXMAIN only: row 24, column 45; empty elsewhere
    bool retry_offered = false;
};
// `classes` is the session's error-class table (entries 1..5).
ErrorBoxText error_box_text(ProgramKind kind, const FixedString<120> (&classes)[6],
                            std::uint16_t location, int detail, int status);

// The error box: saves rows 24 and 25, shows the message and "Re-try  " / "Exit to Main Menu",
// waits for R (when offered), E, Esc or Enter and restores the rows.  Returns true for Re-try;
// any other answer leaves for the main menu (QXVIEW first marks the session changed).
bool error_box(int status);
// The same with the detail code already fetched.
bool error_box(int status, int detail);

}  // namespace qb::db
