// QXVIEW: views and edits the records of the open database one at a time.
#include "db/program_start.h"
#include "framework/main_menu_return.h"
#include "platform/session.h"
#include "view/browse.h"
#include "view/entry_screen.h"
#include "view/locate.h"
#include "view/record_screen.h"
#include "view/start_up.h"
#include "view/view_loop.h"
#include "view/view_session.h"

// Runs one viewing session: it checks that a database with fields and a record buffer is open,
// loads the definitions, and then lets the current mode choose the screen. Each screen function
// returns the mode to run next, so control passes between screens through v.mode. The loop has no
// exit of its own, so the program ends inside a called function. A mode outside the three named
// cases opens the entry screen.
int main() {
    qb::db::start_program("QXVIEW", qb::db::ProgramKind::view);
    qb::SessionRecord& s = qb::platform::session();
    if (s.database.name.empty() || s.database.field_count == 0 || s.database.record_segment == 0) {
        s.handover_code = 1;  // no open database: nothing to show, nothing saved
        qb::framework::return_to_main_menu();
    }
    qb::view::ViewSession v;
    qb::view::load_definitions(v);
    qb::view::start_view(v, static_cast<qb::view::Mode>(s.handover_code));
    for (;;) {
        switch (v.mode) {
            case qb::view::Mode::view:
                v.mode = qb::view::run_view(v);
                break;
            case qb::view::Mode::browse:
                v.mode = qb::view::run_browse(v);
                break;
            case qb::view::Mode::replace_run:
                v.mode = qb::view::resume_replace(v, qb::view::draw_record_screen);
                break;
            default:
                v.mode = qb::view::run_entry_screen(v);
                break;
        }
    }
}
