// The VIEW loop: the record screen with its command line, one key at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/session.h"
#include "ui/field_entry.h"
#include "view/view_session.h"

namespace qb::view {

// Takes the record in the record buffer (session().database.current_record) as the one shown.
void take_current_record(ViewSession& v, bool deleted);

// Puts the order back on the record v.record (read again; the index cursor re-located) with
// the search-list position given, after a step or a run that found nothing.
void stay_on(ViewSession& v, std::uint32_t list_position);

// One step in the order's direction: the record reached is shown; at an end of the order the
// buzz, the record shown before stays and the direction turns.  False at an end.
bool step_and_show(ViewSession& v);

// Row 25 input at its prompt; the main-menu key leaves for the main menu.
ui::FieldEntry prompt_entry(std::string_view prompt, int width, std::string_view initial);

// Commands VIEW and BROWSE share: Find (by record number, or by key through an index), Jump
// (First or Last), D / U (refused when read-only), the primary-index menu.
void find_record(ViewSession& v);
void jump(ViewSession& v);
void mark_deleted(ViewSession& v, bool deleted);
// After the display mode changed: the first record of the order in the new mode; when there is
// none, the buzz, no record on the screen, and false.
bool first_in_display_mode(ViewSession& v);
void choose_order(ViewSession& v);

// Runs VIEW until the user asks for CHANGE or ENTER (returned as v.mode) or leaves QXVIEW.
Mode run_view(ViewSession& v);

}  // namespace qb::view
