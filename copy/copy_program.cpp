/*
 * Carries out the copy module's options, picked by the session's module_option in
 * run_copy_program. The option functions here share one pattern: check the source, ask on a
 * screen, do the work, show a notice or a problem, and end in leave_transfer without returning.
 * Copying goes through the export code, duplicating a design builds an empty database and copies
 * its definition files, and range deletion collects record numbers first and changes marks only
 * after a yes. Backup and summarizing are handed to their own functions.
 */
#include "copy/copy_program.h"

#include "copy/backup.h"
#include "copy/copy_screens.h"
#include "copy/summarize.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "db/file_manager.h"
#include "db/range_selection.h"
#include "db/record_buffer.h"
#include "db/status_check.h"
#include "framework/settings_files.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "records/database_name.h"
#include "transfer/export.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"
#include "utility/screens/current_database.h"

namespace qb::copy {
namespace {

using transfer::choose;
using transfer::enter_name;
using transfer::leave_transfer;
using transfer::show_problem;
using transfer::transfer_frame;

constexpr int kDataFile = 0;
// These are values of module_option. 1 is not among them, so it ends in the message at the bottom
// of run_copy_program.
constexpr int kCopyOption = 0;
constexpr int kSummarizeOption = 2;
constexpr int kBackupOption = 3;
constexpr int kDuplicateOption = 4;
constexpr int kDeleteRangeOption = 5;

// Option 0: the records of a range (or the search list) into a new database of the same
// structure, its memo texts whole.
[[noreturn]] void copy_database() {
    constexpr std::string_view kTitle = "C o p y   D a t a b a s e";
    const SessionRecord& s = platform::session();
    const transfer::CurrentFiles files = transfer::current_files();
    transfer::SourceDatabase source;
    // A problem found here skips the name loop below altogether and is shown after it.
    std::string problem =
        files.dbf.empty() ? "The database file is not there" : source.open(files.dbf, files.dbt);
    std::string name, dos_name, dbf, dbt;
    while (problem.empty()) {
        transfer_frame(kTitle);
        ui::print_at(8, 1,
                     "The records you choose next are copied; records marked deleted are not.");
        if (!enter_name(6, "Copy to database : ", 8, name, &name)) leave_transfer(false);
        // Tested before any path is built from the name, so that text with dots or separators does
        // not get that far.
        if (!is_database_name(name)) {
            show_problem("A database name is 1 to 8 letters, digits or $");
            continue;
        }
        std::string shown;
        // Each step runs only while bad is empty, so the first problem is the one shown. Both the
        // data and the memo name must be free: a leftover .DBT alone is enough to refuse the name.
        std::string bad = transfer::host_path_of(name + ".DBF", true, &dos_name, &dbf);
        if (bad.empty() && transfer::host_file_exists(dbf)) bad = dos_name + " exists already";
        if (bad.empty()) bad = transfer::host_path_of(name + ".DBT", true, &shown, &dbt);
        if (bad.empty() && transfer::host_file_exists(dbt)) bad = shown + " exists already";
        if (bad.empty()) break;
        show_problem(bad);
    }
    if (!problem.empty()) {
        show_problem(problem);
        leave_transfer(false);
    }
    transfer::ExportOptions options;
    options.format = transfer::ExportFormat::dbase;
    // The copy keeps the source's own code page as its target.
    options.code_page = source.code_page();
    // The range is asked for before the export starts, so leaving or stopping here ends with no
    // file made. Leaving is silent, stopping is confirmed with a message.
    const RangeWalk walk = range_records(&options.records, nullptr, kTitle);
    if (walk == RangeWalk::left) leave_transfer(false);
    if (walk == RangeWalk::stopped) {
        show_problem("Copy stopped: no database was made");
        leave_transfer(false);
    }
    const transfer::TransferResult r = transfer::export_records(
        source, dbf, dbt, dos_name, options, transfer::progress_line(12, "Records copied :"));
    if (r.outcome == transfer::TransferResult::Outcome::done) {
        done_notice(kTitle, {std::to_string(r.records) + " records copied to " +
                             s.data_drive.str() + name});
    } else {
        // The result tells a stop by the user from a failure, and only a failure has its own
        // message text to show.
        show_problem(r.outcome == transfer::TransferResult::Outcome::stopped
                         ? "Copy stopped: no database was made"
                         : r.message);
    }
    leave_transfer(false);
}

// The definition files of a database by extension: rules, browse layout and the numbered input
// forms, searches, reports and labels.
bool is_definition_extension(const std::string& ext) {
    // Rules and browse layout have one fixed extension each. The others are two letters and one
    // further character of any kind: SR3 passes, SR and SR12 do not. Case counts.
    if (ext == "RUL" || ext == "BRW") return true;
    if (ext.size() != 3) return false;
    const std::string head = ext.substr(0, 2);
    return head == "IF" || head == "SR" || head == "RP" || head == "LB";
}

// The extensions of the definition files `db` has in its folder, sorted.
std::vector<std::string> definition_extensions(const utility::DatabaseLocation& db) {
    std::vector<std::string> out;
    std::error_code error;
    // An unreadable folder gives an empty list rather than an exception, so the design is then
    // duplicated without definition files.
    for (const auto& entry : std::filesystem::directory_iterator(db.folder, error)) {
        const std::string file = entry.path().filename().string();
        // The length must be the name plus a dot and three characters: for STOCK, STOCK.RUL has 5
        // + 4 = 9 and goes on, STOCK2.RUL has 10 and is passed over. Testing the length first also
        // keeps the index of the dot inside the string.
        if (file.size() != db.name.size() + 4 || file.compare(0, db.name.size(), db.name) != 0 ||
            file[db.name.size()] != '.')
            continue;
        const std::string ext = file.substr(db.name.size() + 1);
        std::error_code kind;
        if (is_definition_extension(ext) && entry.is_regular_file(kind)) out.push_back(ext);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A copy of `from` written as the new file `to` (never over an existing one, no symlink
// followed); an empty string when it worked.
std::string copy_side_file(const std::string& from, const std::string& to) {
    // Opened in binary so that the bytes arrive unchanged; the whole file is held in memory before
    // the target is created.
    std::ifstream in(from, std::ios::binary);
    if (!in) return "Cannot read " + std::filesystem::path(from).filename().string();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<engine::File> file;
    engine::Status st = utility::create_new_file(to, false, &file);
    if (st.ok())
        st = file->write_at(0, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Success is reported only once sync has come back without an error, and each step runs only
    // if the one before it worked.
    if (st.ok()) st = file->sync();
    return st.ok() ? "" : st.message;
}

// Option 4: a new database of the same structure without records, the settings file without
// its indexes, and copies of the definition files under the new name.
[[noreturn]] void duplicate_design() {
    constexpr std::string_view kTitle = "D u p l i c a t e   D e s i g n";
    const SessionRecord& s = platform::session();
    const utility::DatabaseLocation from = utility::current_location();
    utility::OpenDatabase open;
    std::string problem;
    if (from.folder.empty()) problem = "The database file is not there";
    if (problem.empty()) {
        const engine::Status st = utility::open_database(from, false, &open);
        if (!st.ok()) problem = st.message;
    }
    // Gathered before the name is asked, because ask_new_database is given the list along with the
    // name to fill in.
    const std::vector<std::string> extensions =
        problem.empty() ? definition_extensions(from) : std::vector<std::string>{};
    std::string name;
    utility::DatabaseLocation to;
    if (problem.empty()) {
        transfer_frame(kTitle);
        ui::print_at(8, 1,
                     "The new database has the structure and the forms of " + s.data_drive.str() +
                         from.name + " and no records.");
        if (!ask_new_database(6, "New database name : ", extensions, &name, &to))
            leave_transfer(false);
    }
    if (!problem.empty()) {
        show_problem(problem);
        leave_transfer(false);
    }
    // The field definitions must be taken out before the next line lets go of the open source
    // database.
    const std::vector<FieldDef> fields = utility::field_defs(open.dbf->fields());
    open = {};
    engine::Status st = utility::create_database(to, fields, s.colours, platform::now());
    framework::DrfRecord drf;
    framework::SettingsRecord bytes{};
    // Settings that cannot be read are no failure: the block is skipped and the duplicate goes on
    // without them.
    if (st.ok() && utility::read_drf(from, &drf, &bytes).ok()) {
        // The settings as they are, without the indexes (none was built for the new name).
        drf.index_names = {};
        // Names, flags and primary index are cleared together; any one left behind would refer to
        // an index the new database does not have.
        drf.index_flags = {};
        drf.primary_index = 0;
        // One reading of the clock serves both dates, so they cannot differ.
        drf.created = drf.updated = framework::drf_date(platform::now());
        framework::encode_drf(drf, &bytes);
        st = utility::write_settings_file(to.path("DRF"), bytes);
    }
    if (!st.ok()) problem = st.message;
    int copied = 0;
    // Runs only while there is no problem, including one from creating the database or its
    // settings, and stops at the first file that fails. copied counts these files alone, not the
    // settings file.
    for (const std::string& ext : extensions) {
        if (!problem.empty()) break;
        problem = copy_side_file(from.path(ext), to.path(ext));
        if (problem.empty()) ++copied;
    }
    if (!problem.empty()) {
        show_problem(problem);
        leave_transfer(false);
    }
    done_notice(kTitle, {s.data_drive.str() + name + " created with " + std::to_string(copied) +
                         " definition files"});
    leave_transfer(false);
}

// Sets or clears the deleted mark of each record; the count changed.
std::uint32_t mark_records(const std::vector<std::uint32_t>& records, bool mark) {
    // Grows by one for each record whose call came back, so it ends equal to the length of the
    // list. An empty list gives 0, though the commit below still runs.
    std::uint32_t changed = 0;
    for (std::uint32_t rec : records) {
        db::checked([&] {
            int status = 0;
            const auto number = static_cast<std::uint16_t>(rec);
            return mark ? db::fm_delete_record(status, kDataFile, number)
                        : db::fm_undelete_record(status, kDataFile, number);
        });
        ++changed;
    }
    // One commit after the loop covers all the marks, instead of one per record.
    int status = 0;
    db::checked([&] { return db::fm_commit_data(status, kDataFile); });
    return changed;
}

// Which fields make the key of "Delete Duplicates"; false on Esc.
bool key_fields(std::vector<int>* fields) {
    std::string typed;
    for (;;) {
        ui::print_at(10, 1, "Fields that make a record's key, separated by commas.");
        if (!enter_name(8, "Key fields : ", 60, typed, &typed)) return false;
        // bad holds the entry that matched no field. When it is empty the list can still be empty,
        // if nothing usable was typed, and that gets a message of its own.
        const std::string bad = field_numbers(typed, fields);
        if (bad.empty() && !fields->empty()) return true;
        show_problem(bad.empty() ? "Name at least one field" : "There is no field " + bad);
    }
}

// Option 5.
[[noreturn]] void delete_range() {
    constexpr std::string_view kTitle = "D e l e t e   R a n g e";
    const std::vector<std::string> kChoices = {"Mark Deleted", "Unmark (Undelete)",
                                               "Delete Duplicates"};
    const std::vector<std::string> kHelp = {
        "Mark every record of a range as deleted",
        "Take the deleted mark off every record of a range",
        "Mark as deleted each record whose key fields repeat an earlier record's"};
    for (;;) {
        // choice is the position in kChoices: 0 marks, 1 unmarks, 2 marks duplicates. The tests on
        // it below depend on that order.
        const int choice = transfer::letter_menu(kTitle, kChoices, kHelp);
        if (choice < 0) leave_transfer(false);
        std::vector<int> fields;
        if (choice == 2) {
            transfer_frame(kTitle);
            // The key is asked for before the range, so Esc here goes back to the menu before any
            // record has been walked.
            if (!key_fields(&fields)) continue;
        }
        std::vector<std::uint32_t> records;
        std::vector<bool> deleted;
        // Unlike copy_database, leaving or stopping the range returns to the menu. deleted runs
        // parallel to records, one entry for each number.
        if (range_records(&records, &deleted) != RangeWalk::chosen) continue;
        std::vector<std::uint32_t> chosen;
        if (choice == 2) {
            // The first record of each key stays; the others in the range are marked.
            std::set<std::string> seen;
            std::vector<std::string> values;
            for (std::size_t i = 0; i < records.size(); ++i) {
                // A record already marked neither counts as the first of its key nor is marked
                // again, so a live record is not dropped in favour of a deleted one.
                if (deleted[i]) continue;
                // read_field_values takes no record number, so the read has to come first and put
                // this record in place.
                db::checked([&] {
                    int status = 0;
                    int flag = 0;
                    return db::fm_read_record(status, kDataFile,
                                              static_cast<std::uint16_t>(records[i]), flag);
                });
                db::read_field_values(&values);
                std::string key;
                // The zero byte closes each value, so that AB with C and A with BC stay different
                // keys.
                for (int f : fields) key += values[static_cast<std::size_t>(f)] + '\0';
                // insert reports false in second when the key is there already. With keys X, Y, X
                // for records 3, 5 and 9, only 9 is chosen. First means first in the order of
                // records.
                if (!seen.insert(key).second) chosen.push_back(records[i]);
            }
        } else {
            // Takes only records whose mark would change: for choice 0 those not yet deleted, for
            // choice 1 those that are. The count in the question is therefore the number of real
            // changes.
            for (std::size_t i = 0; i < records.size(); ++i)
                if (deleted[i] != (choice == 0)) chosen.push_back(records[i]);
        }
        transfer_frame(kTitle);
        ui::set_colour(ui::message_highlight());
        ui::print_at(24, 1,
                     (choice == 1 ? "Undelete " : "Mark deleted ") + std::to_string(chosen.size()) +
                         (choice == 2 ? " duplicate records? " : " records? "));
        const char answer = ui::ask_yes_no("N");
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        // Up to this point records have only been read, so any answer but yes drops the list and
        // starts again at the menu.
        if (answer != ui::kAnswerYes) continue;
        // Choices 0 and 2 both set the mark; only 1 clears it.
        const std::uint32_t changed = mark_records(chosen, choice != 1);
        done_notice(kTitle, {std::to_string(changed) +
                             (choice == 1 ? " records undeleted" : " records marked deleted")});
        leave_transfer(false);
    }
}

}  // namespace

void run_copy_program() {
    const SessionRecord& s = platform::session();
    // No else is needed: the functions defined here and run_backup do not return, so a matching
    // option does not reach the tests after it.
    if (s.module_option == kCopyOption) copy_database();
    if (s.module_option == kDeleteRangeOption) delete_range();
    if (s.module_option == kBackupOption) run_backup();
    if (s.module_option == kDuplicateOption) duplicate_design();
    if (s.module_option == kSummarizeOption) summarize_database();
    // Reached when no option matched, so a wrong number in the session ends with a message and a
    // normal way out.
    transfer_frame(" U t i l i t i e s ");
    show_problem("QXCOPY has no option " + std::to_string(s.module_option));
    leave_transfer(false);
}

}  // namespace qb::copy
