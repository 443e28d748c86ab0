// QXINDEX: create an index on a key expression, choose which indexes are open and the primary
// one, rebuild one or all, erase one, and check one against the data file.
#include "engine/index_checker.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "records/database_name.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_entry.h"
#include "ui/keys.h"
#include "ui/prompts.h"
#include "utility/index_keys.h"
#include "utility/screens/current_database.h"
#include "utility/screens/utility_screens.h"

namespace qb::utility {
namespace {

constexpr std::string_view kTitle = "I n d e x   D a t a";

// Reads the names from the .DRF up to the first blank, which ends the list. A .DRF that cannot be
// read gives an empty list, so pick_index then reports that there are no indexes.
std::vector<std::string> listed_indexes(const DatabaseLocation& db) {
    std::vector<std::string> names;
    framework::DrfRecord drf;
    if (!read_drf(db, &drf).ok()) return names;
    for (const std::string& n : drf.index_names) {
        if (n.empty()) break;
        names.push_back(n);
    }
    return names;
}

void heading(std::string_view title, const DatabaseLocation& db) {
    const SessionRecord& s = platform::session();
    transfer::transfer_frame(title);
    ui::set_colour(ui::screen_highlight());
    ui::print_at(3, 1, "Database : ");
    ui::set_colour(ui::value_colour());
    ui::print(s.data_drive.str() + db.name);
    ui::set_colour(ui::screen_normal());
}

// One of the listed indexes (or "All" first when `with_all`); -1 on Esc, -2 for All.
int pick_index(const std::vector<std::string>& names, std::string_view label, bool with_all) {
    // An empty list returns the same -1 as Esc, so callers need only one test for leaving.
    if (names.empty()) {
        show_message("The database has no indexes in its list");
        return -1;
    }
    std::vector<std::string> options = names;
    if (with_all) options.insert(options.begin(), "All");
    const int chosen = transfer::choose(8, label, options, 0);
    if (chosen < 0) return -1;
    // "All" takes option 0 and moves the names up by one: option 3 is names[2], so 2 is returned.
    // Without "All" the option number is already the index into names.
    if (with_all) return chosen == 0 ? -2 : chosen - 1;
    return chosen;
}

// Only an explicit Yes gives true; No and Esc both come back as false, so a caller that must tell
// them apart cannot use this.
bool ask(int row, std::string_view question, std::string_view default_answer) {
    ui::set_colour(ui::screen_normal());
    ui::print_at(row, 1, question);
    return ui::ask_yes_no(default_answer) == ui::kAnswerYes;
}

// The common end of a finished operation: shows the result cut to 79 characters, waits for Enter
// and leaves. It asks for a reopen because its callers have released the database by then.
[[noreturn]] void done(std::string_view text) {
    ui::set_colour(ui::screen_highlight());
    ui::print_at(20, 1, text.substr(0, 79));
    ui::set_colour(ui::screen_normal());
    ui::locate(24, 1);
    ui::press_enter();
    back_to_main_menu(true);
}

// Asks for name, key and uniqueness, starting over on a bad name or key. Nothing is closed or
// written until all the answers are valid, so leaving before that needs no reopen; after the
// release every path leaves with one.
[[noreturn]] void create_index(const DatabaseLocation& db) {
    const SessionRecord& s = platform::session();
    // The session's field table is used from element 1, hence the + 1 at both ends: with 3 fields,
    // elements 1 to 3 are copied.
    std::vector<FieldDef> fields(s.database.fields + 1,
                                 s.database.fields + 1 + s.database.field_count);
    // Declared outside the loop so that a retry offers the earlier entries again instead of blank
    // ones.
    std::string name, key_text;
    for (;;) {
        heading("C r e a t e   I n d e x", db);
        ui::print_at(12, 1, "Fields : ");
        std::string list;
        for (const FieldDef& f : fields) list += f.name.str() + " ";
        ui::print_at(12, 10, list.substr(0, 70));
        if (!transfer::enter_name(6, "Index name     : ", 8, name, &name)) back_to_main_menu(false);
        if (!is_database_name(name)) {
            show_message("Illegal Name!  An index name is 1 to 8 letters A-Z, digits 0-9 or $");
            continue;
        }
        ui::print_at(8, 1, "Key expression : ");
        ui::locate(8, 18);
        const ui::FieldEntry e = ui::enter_field_until_done(60, key_text);
        if (ui::is_escape(e.key)) back_to_main_menu(false);
        key_text = qb::upper(qb::trimmed(e.text));
        KeyExpression key;
        // Compiled here only to catch a bad expression while the user can still correct it;
        // create_listed_index is given the text, not the compiled key.
        if (std::string error = compile_key(key_text, fields, &key); !error.empty()) {
            show_message("Error : " + error);
            continue;
        }
        const bool unique = ask(10, "Unique keys only?  ", "N");
        release_database();
        std::string summary;
        const engine::Status st = create_listed_index(db, name, key_text, unique, &summary);
        if (!st.ok()) {
            show_message(st.message);
            back_to_main_menu(true);
        }
        done(summary);
    }
}

// Edits a copy of the index list and writes it back only after the primary index is chosen, so Esc
// at any prompt leaves the .DRF unchanged.
[[noreturn]] void select_indexes(const DatabaseLocation& db) {
    heading("S e l e c t   I n d e x e s", db);
    framework::DrfRecord drf;
    if (engine::Status s = read_drf(db, &drf); !s.ok()) {
        show_message(s.message);
        back_to_main_menu(false);
    }
    ui::print_at(5, 1, "The indexes kept open with the database (a blank name ends the list):");
    std::array<std::string, kMaxIndexes> names = drf.index_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (;;) {
            std::string typed;
            if (!transfer::enter_name(7 + static_cast<int>(i),
                                      "Index " + std::to_string(i + 1) + " : ", 8, names[i],
                                      &typed))
                back_to_main_menu(false);
            // Opening the file is the test that the index exists. A blank skips the test, since it
            // ends the list; a name that fails is asked for again on the same row.
            std::unique_ptr<engine::File> probe;
            if (typed.empty() ||
                (is_database_name(typed) &&
                 engine::open_posix_file(index_path(db, typed), false, false, &probe).ok())) {
                names[i] = typed;
                break;
            }
            show_message(typed + ".NDX is not there");
        }
        if (names[i].empty()) {
            // Clears the old names after the blank, so that the list has no gaps and the count
            // below matches what listed_indexes will read.
            for (std::size_t j = i; j < names.size(); ++j) names[j].clear();
            break;
        }
    }
    std::size_t count = 0;
    while (count < names.size() && !names[count].empty()) ++count;
    std::vector<std::string> options = {"Record Number"};
    for (std::size_t i = 0; i < count; ++i) options.push_back(names[i]);
    // Option 0 is record number order and option n is names[n - 1], the same numbering as
    // primary_index. The stored primary may lie beyond a shortened list, so it is capped: 3 with
    // two names left preselects 2.
    const int primary = transfer::choose(14, "Primary index : ", options,
                                         std::min<int>(drf.primary_index, static_cast<int>(count)));
    if (primary < 0) back_to_main_menu(false);
    release_database();
    const engine::Status st = update_drf(db, [&](framework::DrfRecord& d) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The flag belongs to the name in that slot, so it is reset when the name changes. The
            // comparison has to come before the assignment, which would make both names equal.
            if (d.index_names[i] != names[i]) d.index_flags[i] = 0;
            d.index_names[i] = names[i];
        }
        d.primary_index = static_cast<std::int16_t>(primary);
    });
    if (!st.ok()) show_message(st.message);
    done("The index list is saved");
}

// Shared by the update and check screens. It stops at the first failure, with the indexes before
// it already rebuilt.
[[noreturn]] void rebuild(const DatabaseLocation& db, const std::vector<std::string>& only) {
    release_database();
    int row = 10;
    for (const std::string& name : only) {
        ui::set_colour(ui::screen_normal());
        ui::print_at(row, 1, "Rebuilding " + name + ".NDX ...");
        const engine::Status st = rebuild_index(db, name, "", -1);
        if (!st.ok()) {
            show_message(st.message);
            back_to_main_menu(true);
        }
        // The trailing blanks overwrite the end of the longer "Rebuilding" line. The row advances
        // only here, after a success, giving each index its own line.
        ui::print_at(row++, 1, "Rebuilt " + name + ".NDX          ");
    }
    done("Done");
}

[[noreturn]] void update_indexes(const DatabaseLocation& db) {
    heading("U p d a t e   I n d e x e s", db);
    const std::vector<std::string> names = listed_indexes(db);
    const int chosen = pick_index(names, "Rebuild : ", true);
    // Tests for -1 exactly, because -2 is also negative and means all the indexes.
    if (chosen == -1) back_to_main_menu(false);
    rebuild(db, chosen == -2 ? names
                             : std::vector<std::string>{names[static_cast<std::size_t>(chosen)]});
}

[[noreturn]] void erase_index(const DatabaseLocation& db) {
    heading("E r a s e   I n d e x", db);
    const std::vector<std::string> names = listed_indexes(db);
    const int chosen = pick_index(names, "Erase : ", false);
    if (chosen < 0) back_to_main_menu(false);
    const std::string& name = names[static_cast<std::size_t>(chosen)];
    // An empty default is passed here, where the rebuild questions pass Y. Any answer but Yes
    // leaves before the database is closed.
    if (!ask(10, "Erase " + name + ".NDX?  Are You Sure?  ", "")) back_to_main_menu(false);
    release_database();
    const engine::Status st = erase_listed_index(db, name);
    if (!st.ok()) {
        show_message(st.message);
        back_to_main_menu(true);
    }
    done("Erased " + name + ".NDX");
}

// Checks the index through its own handles on the files, after the file manager has let go of
// them, and offers a rebuild if the check fails or finds problems.
[[noreturn]] void check_index(const DatabaseLocation& db) {
    heading("C h e c k   I n d e x", db);
    const std::vector<std::string> names = listed_indexes(db);
    const int chosen = pick_index(names, "Check : ", false);
    if (chosen < 0) back_to_main_menu(false);
    const std::string& name = names[static_cast<std::size_t>(chosen)];
    release_database();
    OpenDatabase open;
    std::unique_ptr<engine::File> file;
    engine::IndexCheckReport report;
    // Each step runs only if those before it succeeded, so st holds the first failure. Recovery
    // precedes the open so that the check reads the recovered files.
    engine::Status st = recover_database(db);
    if (st.ok()) st = open_database(db, false, &open);
    if (st.ok()) st = engine::open_posix_file(index_path(db, name), false, false, &file);
    if (st.ok()) st = check_index_file(*open.dbf, *file, &report);
    // Both handles are dropped before a rebuild can be offered, since it rewrites the index. The
    // report is a separate object and remains usable.
    file.reset();
    open = OpenDatabase{};
    heading("C h e c k   I n d e x", db);
    // A bad status means the check could not be completed; problems found by a completed check are
    // in the report and handled below.
    if (!st.ok()) {
        show_message(name + ".NDX: " + st.message);
        if (ask(10, "Rebuild it?  ", "Y")) rebuild(db, {name});
        back_to_main_menu(true);
    }
    ui::print_at(5, 1, name + ".NDX  key " + report.info.expression.substr(0, 50));
    ui::print_at(
        6, 1,
        std::to_string(report.entries) + " entries, " + std::to_string(report.levels) + " levels");
    // done does not return, so the rest runs only when there are problems.
    if (report.ok()) done(name + ".NDX is sound");
    ui::set_colour(ui::message_highlight());
    ui::print_at(8, 1, std::to_string(report.problem_count) + " problem(s):");
    ui::set_colour(ui::screen_normal());
    // Lists at most ten problems, on rows 9 to 18, which keeps them above the question on row 21;
    // the heading gives the report's own count.
    for (std::size_t i = 0; i < report.problems.size() && i < 10; ++i)
        ui::print_at(9 + static_cast<int>(i), 3, report.problems[i].substr(0, 76));
    if (ask(21, "Rebuild it?  ", "Y")) rebuild(db, {name});
    back_to_main_menu(true);
}

}  // namespace

// Both the name and the folder are needed, because every screen below builds its file paths from
// them.
void run_index_program() {
    const DatabaseLocation db = current_location();
    if (db.name.empty() || db.folder.empty()) {
        transfer::transfer_frame(kTitle);
        show_message("No database is open");
        back_to_main_menu(false);
    }
    const int chosen = transfer::letter_menu(
        kTitle,
        {"Create an Index", "Select Indexes", "Update Indexes", "Erase an Index", "Check an Index"},
        {"Create an index file on a key expression",
         "Choose the open indexes and the primary index", "Rebuild one index or all of them",
         "Erase an index file and take it out of the list",
         "Check an index against the data file"});
    // The case numbers follow the order of the menu entries, so a new entry must be added at the
    // same position in both lists and here. No case needs a break, since none of the called
    // screens returns; any other result, such as a cancelled menu, goes back without a reopen.
    switch (chosen) {
        case 0:
            create_index(db);
        case 1:
            select_indexes(db);
        case 2:
            update_indexes(db);
        case 3:
            erase_index(db);
        case 4:
            check_index(db);
        default:
            back_to_main_menu(false);
    }
}

}  // namespace qb::utility
