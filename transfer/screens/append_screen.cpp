/*
 * Runs the Append Databases screen: it asks for a data file, reads its live records and hands them
 * to import_into_current, then asks again. The module option in the session picks between this and
 * a notice that posting is not available. Each check in the loop runs only while problem is empty,
 * so the user sees the first thing that went wrong and can type another name.
 */
#include "transfer/screens/append_screen.h"

#include <string>

#include "platform/session.h"
#include "transfer/import.h"
#include "transfer/screens/import_screen.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"

namespace qb::transfer {
namespace {

constexpr std::string_view kTitle = "A p p e n d   D a t a b a s e s";
constexpr int kAppendOption = 1;

bool ends_with(const std::string& text, std::string_view tail) {
    // The length is compared first, because the unsigned subtraction would wrap round for a text
    // shorter than the tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void run_post_program() {
    const SessionRecord& s = platform::session();
    if (s.module_option != kAppendOption) {
        // Posting transactions (option 0) is not part of this system.
        transfer_frame("P o s t   D a t a b a s e");
        ui::set_colour(ui::screen_highlight());
        ui::print_at(6, 1, "Posting transactions is not available in this system.");
        ui::print_at(7, 1,
                     "Append Databases (Utilities menu) adds the records of another database.");
        ui::locate(25, 1);
        ui::press_enter();
        leave_transfer(false);
    }
    const CurrentFiles current = current_files();
    // Kept outside the loop and passed to enter_name both as input and as the place for the
    // answer, so the last typed name carries over to the next round.
    std::string typed;
    for (;;) {
        transfer_frame(kTitle);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(3, 1, "Add records to : ");
        ui::set_colour(ui::value_colour());
        ui::print(current.shown);
        ui::set_colour(ui::screen_normal());
        ui::print_at(8, 1, "Fields are matched by name; records marked deleted are not added.");
        if (!enter_name(6, "Append from : ", 40, typed, &typed)) leave_transfer(false);
        std::string name = typed;
        // Added to a copy, so typed stays as the user entered it: ORDERS is looked up as
        // ORDERS.DBF.
        if (name.find('.') == std::string::npos) name += ".DBF";
        std::string dos_name, host, memo_dos, memo_host;
        std::string problem = host_path_of(name, false, &dos_name, &host);
        if (problem.empty() && !ends_with(dos_name, ".DBF")) problem = "Name a .DBF data file";
        if (problem.empty() && host == current.dbf) problem = "That is the current database itself";
        // Replaces the last four characters, known by now to be .DBF, so ORDERS.DBF leads to
        // ORDERS.DBT. A memo path that cannot be worked out is no problem yet: it is passed on
        // empty, and read_dbf_table reports whatever the source cannot do without it.
        if (problem.empty() && !host_path_of(dos_name.substr(0, dos_name.size() - 4) + ".DBT",
                                             false, &memo_dos, &memo_host)
                                    .empty())
            memo_host.clear();
        SourceTable table;
        if (problem.empty()) problem = read_dbf_table(host, memo_host, dos_name, &table);
        if (problem.empty() && table.rows.empty()) problem = dos_name + " has no records to add";
        if (!problem.empty()) {
            show_problem(problem);
            continue;
        }
        import_into_current(table, dos_name);
    }
}

}  // namespace qb::transfer
