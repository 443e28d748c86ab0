// Locate, Hop and Replace: runs through the records in the current order and display mode that
// go on until a match, the end of the order or the Space key stops them.
//
// Locate   "Look for what : ", the fields, then from the first record of the order to the first
//          record whose selected field holds the text (memo fields: their memo text; dates:
//          their stored YYYYMMDD form).  The match stays shown in Locate mode: F10 goes on from
//          the next record, F9 ends the mode.  No match: the record shown before comes back.
// Hop      steps in the direction and shows every record, until a key or an end of the order.
// Replace  "Replace what : ", "With what : ", the fields, "Verify each replacement"; then from
//          the first record every record holding the text gets EVERY occurrence of it, in every
//          selected field, replaced (one verification per record).  Without verification each
//          such record is saved as in CHANGE; with it the record is shown old and new in turn
//          and R replaces, B bypasses, Q quits, C / E open the entry screen in replace-run mode
//          (its "Replace_mode" resumes the run).  Memo fields are not replaced in.
//
// The caller draws the screen it belongs to (VIEW or BROWSE) afterwards; `show` draws the
// record on the way (Hop, the verification).
#pragma once

#include "view/view_session.h"

namespace qb::view {

using ShowRecord = void (*)(const ViewSession&);

// The F9 / F10 legend of Locate mode on row 24.
void draw_locate_legend();

void start_locate(ViewSession& v);
void continue_locate(ViewSession& v);  // F10 in Locate mode
void end_locate(ViewSession& v);       // F9

// direction +1 (H) or -1 (Z).
void run_hop(ViewSession& v, int direction, ShowRecord show);

// R on the Other line; returns the mode to go on in (view, or change / enter in replace-run
// mode from the verification's C and E).
Mode start_replace(ViewSession& v, ShowRecord show);
// Goes on with the run after the entry screen's Replace_mode, from the record after the current.
Mode resume_replace(ViewSession& v, ShowRecord show);

// One field a run looks in, with the text it looks for there.
struct SearchedField {
    std::size_t field = 0;  // index into the record's values
    bool memo = false;      // the value is a memo reference: the memo's text is looked in
    std::string_view text;  // a view of the run's texts
};
// The selected fields of the screen, worked out once per run rather than for every record.
std::vector<SearchedField> searched_fields(const ViewSession& v,
                                           const std::vector<std::string>& texts,
                                           const std::vector<bool>& fields);

// True when the record's searched fields hold their texts (values: stored forms).
bool record_holds(const std::vector<std::string_view>& stored,
                  const std::vector<SearchedField>& searched);

}  // namespace qb::view
