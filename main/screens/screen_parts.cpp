/*
 * Small steps shared by several screens: two kinds of message that wait for Enter, the database's
 * full name, the clearing of default letters and the start of a module. They work on the one
 * session record, so what they clear or set is seen by every later screen.
 */
#include "main/screens/screen_parts.h"

#include "framework/module_start.h"
#include "main/screens/leave_system.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "ui/sound.h"

namespace qb::qxmain {

void notice(std::string_view text, bool message_colour) {
    ui::titled_screen("N o t i c e");
    ui::set_colour(message_colour ? ui::message_highlight() : ui::screen_highlight());
    ui::print_at(6, 1, text);
    ui::locate(24, 1);
    ui::press_enter();
}

std::string database_path_name() {
    const SessionRecord& s = platform::session();
    return s.data_drive.str() + s.data_dir.str() + s.database.name.str();
}

void show_guard_message(Guard guard) {
    // Returning before any drawing lets callers pass their guard result on without testing it
    // first.
    if (guard == Guard::none) return;
    ui::set_colour(ui::screen_normal());
    ui::clear_line(24);
    ui::clear_line(25);
    ui::beep();
    std::string text = "'" + database_path_name() +
                       (guard == Guard::no_fields ? "' has no fields!  " : "' is EMPTY!  ");
    ui::message_line(text, ui::MessageKind::error);
    ui::locate(25, 1);
    ui::press_enter();
}

void clear_default_letters() {
    SessionRecord& s = platform::session();
    s.input_form_letter.clear();
    s.input_form_description.clear();
    s.report_letter.clear();
    s.label_letter.clear();
    s.fourth_letter.clear();
    s.search_letter.clear();
    s.search_description.clear();
}

void start_table_module(const ModuleStart& start) {
    SessionRecord& s = platform::session();
    s.module_option = start.option;
    // An entry mode of 0 means the table entry has none, so the handover_code already in the
    // session is kept.
    if (start.entry_mode != 0) s.handover_code = start.entry_mode;
    // Option and code are stored first because start_module does not normally come back.
    qb::framework::start_module(start.module, start.disk, &leave_system);
}

}  // namespace qb::qxmain
