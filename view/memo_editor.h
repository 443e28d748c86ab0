// The memo editor on the far memo buffer, and the two ways QXVIEW opens it: F5 in VIEW (the
// record is rewritten at once when the memo was saved) and the memo field on the entry screen
// (the new reference waits for the record's save).
//
// Screen: rows 1-22 the window of lines (67 characters from column 7), row 23 a frame line with
// the field name and the insert / overwrite word, row 24 messages, row 25 "Esc" "Abort to ..."
// and "F10" "Save  ".  Esc discards the edits; F10 (or Alt-F10) ends and, when the text
// changed, writes it as a new memo; the session's main-menu key leaves QXVIEW without saving.
//
// A memo longer than the buffer (written by another tool) is opened to be read: what fits is
// shown, row 24 says the memo is too long, and every change and the save are refused, so the
// memo file keeps the whole text.  A read-only session opens every memo that way.
#pragma once

#include <string>
#include <string_view>

#include "view/memo_text.h"
#include "view/view_session.h"

namespace qb::view {

struct MemoEditEnd {
    int changed = 0;  // 1 the text changed, 0 not, -1 Esc (changes discarded)
    std::string key;  // the key that ended editing
};

// Runs the editor over `text` until Esc, F10, Alt-F10 or the main-menu key.
// `too_long`: row 24 says that only the beginning of the memo is shown.
MemoEditEnd run_memo_editor(MemoText& text, std::string_view field_name, bool from_entry,
                            bool too_long);

// F5 in VIEW: the memo field of the current page (else the form's first); false when the form
// shows none or the database has no memo file (the caller buzzes).
bool memo_from_view(ViewSession& v);

// The F5 legend on row 24 of VIEW when the form shows a memo field.
void draw_memo_legend(const ViewSession& v);

// The entry screen's memo position: "...Memo..." and the F5 legend; F5 opens the editor (the
// reference is then in v.values).  Returns the key that moves on.
std::string memo_on_entry(ViewSession& v, int position);

}  // namespace qb::view
