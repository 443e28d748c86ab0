// The state of QXVIEW while it runs: the mode, the record on the screen, the form and the rules,
// the record order, and what happened that QXMAIN must hear about.
//
// Modes and how they change:
//   view    the record screen; C -> change, E -> enter, M / Esc / main-menu key -> leave
//   change  the entry screen on the current record; a save or Forget -> the mode it came from
//   enter   the entry screen on a new record; after a save -> the next new record, view or leave
//   browse  the table of records (view/browse.h); V / Esc -> view, C -> change (back after)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/record_order.h"
#include "view/browse_state.h"
#include "view/field_rules.h"
#include "view/input_form.h"
#include "view/run_state.h"

namespace qb::view {

enum class Mode : int { enter = 1, change = 2, view = 3, browse = 4, replace_run = 5 };

struct ViewSession {
    Mode mode = Mode::view;
    Mode came_from = Mode::view;  // where a CHANGE returns to

    InputForm form;
    FieldRules rules;
    std::vector<FieldDef> fields;  // data fields, then calculated fields (1-based)
    int data_fields = 0;
    int page = 1;

    std::vector<std::string> values;    // screen form (view/record_values.h)
    std::vector<std::string> previous;  // the last record entered, or the last on file
    std::uint16_t record = 0;           // 0 = none; in ENTER the number the record will get
    bool deleted = false;

    db::RecordOrder order;
    bool other_line = false;  // the Other command line is shown instead of the VIEW line
    bool saved_any = false;   // a record was saved: QXMAIN re-opens the database
    RunState runs;            // Locate and Replace (view/locate.h)
    BrowseState browse;       // the BROWSE table (view/browse.h)
};

// The session's date separator.
char date_separator();

}  // namespace qb::view
