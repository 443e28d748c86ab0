/*
 * Walks the records of the open database in the order the session has chosen, and runs the prompts
 * that choose that order and the display mode. start_order or open_search_list prepares a
 * RecordOrder; step_record then repeats move_once until a record passes the display mode, an end
 * is reached or Space stops the run. Where the position is kept depends on the order: in the
 * RecordOrder for a search list, in the session's current_record for record numbers, in the file
 * manager for an index. An order therefore has to be started before it is stepped, and
 * first_record and last_record start it again from just outside either end.
 */
#include "db/record_order.h"

#include <algorithm>
#include <string_view>

#include "db/file_manager.h"
#include "db/index_keys.h"
#include "db/settings_save.h"
#include "db/status_check.h"
#include "framework/main_menu_return.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/menu.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::db {
namespace {

namespace keys = platform::keys;

// choose_primary_index takes one letter per label from here, so record number, indexes and search
// list together must not exceed eight items.
constexpr std::string_view kOrderLetters = "ABCDEFGH";
// With the four characters of "B.. " starting at column 20, the expression fills columns 24 to 73
// and stays inside the 80-column row.
constexpr std::size_t kExpressionShown = 50;

// The parts are joined with nothing between them, so the drive and the directory must bring their
// own separators.
std::string database_base() {
    const SessionRecord& s = platform::session();
    return s.data_drive.str() + s.data_dir.str() + s.database.name.str();
}

// The flag is held in two places; setting both here keeps them from disagreeing.
void set_search_list_flag(std::int16_t flag) {
    platform::session().search_list_state = flag;
    platform::session().database.search_list_flag = flag;
}

// Index numbers start at 1 because 0 means record number order, while the file manager's slots
// start at 0: index 1 is slot 0. Call it only in index order, since primary index 0 would give
// slot -1.
int primary_slot() {
    return platform::session().database.primary_index - 1;
}

// One file-manager call under the status check; true when it ended in success.
template <typename Call>
bool succeeded(Call&& call) {
    const int status = checked(call);
    return status == 0 || status == 8;
}

// The deleted mark and current_record change only after a good read, so a failed one leaves the
// session on the record it had.
bool read_record(std::uint16_t record, bool* deleted) {
    int status = 0;
    int mark = 0;
    if (!succeeded([&] { return fm_read_record(status, 0, record, mark); })) return false;
    *deleted = mark != 0;
    platform::session().database.current_record = record;
    return true;
}

// One move in the order, without the display-mode test.
int move_once(RecordOrder& order) {
    DatabaseState& database = platform::session().database;
    int status = 0;
    std::uint16_t record = 0;
    switch (order.access) {
        case Access::search_list: {
            const std::int64_t next =
                static_cast<std::int64_t>(order.list_position) + order.direction;
            // With three entries last is 4: positions 2, 3 and 4 are entries, 1 and 5 lie outside.
            // An empty list gives last 1, so a forward step from position 1 ends at once.
            const std::int64_t last = static_cast<std::int64_t>(order.list.size()) + 1;
            if (next < 2) {
                order.list_position = 1;
                return kStepBeginning;
            }
            if (next > last) {
                order.list_position = static_cast<std::uint32_t>(last + 1);
                return kStepEnd;
            }
            order.list_position = static_cast<std::uint32_t>(next);
            // Position 2 is the first entry, hence the 2 taken off: position 4 reads list[2].
            record = order.list[static_cast<std::size_t>(next - 2)];
            break;
        }
        case Access::record_number: {
            // The sum is a signed int, so stepping back from record 0 gives -1 and is caught below
            // instead of wrapping to a high record number.
            const int next = database.current_record + order.direction;
            if (next < 1) {
                database.current_record = 0;
                return kStepBeginning;
            }
            if (next > database.record_count) {
                database.current_record = static_cast<std::uint16_t>(database.record_count + 1);
                return kStepEnd;
            }
            record = static_cast<std::uint16_t>(next);
            break;
        }
        case Access::index_forward:
        case Access::index_backward: {
            // The direction decides the call, not the access value, so changing order.direction
            // alone is enough to turn round inside an index.
            const bool forward = order.direction > 0;
            status = forward ? fm_index_next(status, primary_slot(), record)
                             : fm_index_prev(status, primary_slot(), record);
            // The ends of the index are picked out before check_status sees them, because it can
            // answer these statuses with the error box.
            if (status == 9 && forward) return kStepEnd;
            if (status == 11 && !forward) return kStepBeginning;
            if (status != 0 && status != 8) {
                check_status(status);
                return order.direction;
            }
            break;
        }
    }
    // After a failed read the direction itself is returned. Its values +1 and -1 equal kStepEnd
    // and kStepBeginning, so step_record stops as it would at that end instead of trying the same
    // record again.
    return read_record(record, &order.deleted) ? kStepFound : order.direction;
}

bool visible(bool deleted) {
    const std::int16_t mode = platform::session().display_mode;
    if (mode == kDisplayNotDeleted) return !deleted;
    if (mode == kDisplayDeleted) return deleted;
    return true;
}

// Looks for a waiting key first, so a run over hidden records is not held up for input. A waiting
// key other than Space is taken and dropped.
bool space_pressed() {
    if (!ui::key_waiting()) return false;
    return ui::read_key() == " ";
}

// The WAIT marker on the rule line and the fetch message; restored as they were afterwards.
class StepMarker {
  public:
    explicit StepMarker(bool quiet) : shown_(!quiet) {
        if (!shown_) return;
        ui::ScreenFields fields = ui::screen_fields();
        // The buffer's size sets how much is saved, at two bytes a screen cell: 8 for the four
        // letters of WAIT, 160 for a row of 80.
        marker_.resize(8);
        ui::scr_save(fields, 23, 8, marker_);
        ColourPair blink = ui::screen_blink();
        ui::scr_write(fields, 23, 8, blink.foreground, blink.background, "WAIT");
        const std::int16_t mode = platform::session().display_mode;
        // The message appears only in the modes that can hide records, as only those can lead to a
        // long run of skips.
        if (mode == kDisplayNotDeleted || mode == kDisplayDeleted) {
            message_.resize(160);
            scr_save(fields, 24, 1, message_);
            std::string text = mode == kDisplayNotDeleted ? "NOT-Deleted" : "DELETED";
            text += " Fetch";
            text += " in Progress    [Press SPACE to exit]";
            ColourPair colour = ui::message_normal();
            ui::scr_fill(fields, 24, 1, colour.foreground, colour.background, 80);
            scr_write(fields, 24, 1, colour.foreground, colour.background, text);
        }
    }
    ~StepMarker() {
        if (!shown_) return;
        ui::ScreenFields fields = ui::screen_fields();
        ui::scr_restore(fields, 23, 8, marker_);
        // The saved text decides here, not the display mode, which step_record may have set to All
        // since the message was drawn.
        if (!message_.empty()) scr_restore(fields, 24, 1, message_);
    }
    // A copy would restore the same rows a second time, over whatever had been drawn since.
    StepMarker(const StepMarker&) = delete;
    StepMarker& operator=(const StepMarker&) = delete;

  private:
    bool shown_;
    std::string marker_;
    std::string message_;
};

}  // namespace

std::string search_list_path() {
    return database_base() + ".SLT";
}

std::string work_list_path() {
    return database_base() + ".WLT";
}

bool read_search_list(std::vector<std::uint16_t>* entries) {
    // Cleared first and filled only after a complete read, so a false result leaves the list
    // empty, not half filled.
    entries->clear();
    int handle = -1;
    if (platform::dos_open(search_list_path(), platform::DosAccess::read, &handle) != 0) {
        return false;
    }
    unsigned char head[2];
    bool ok = platform::dos_read_exact(handle, head, 2) == 0;
    // The low byte comes first: bytes 44 and 1 make 44 + 256 = 300 entries, so 600 more bytes must
    // follow. A count of 0 is a valid, empty list.
    const std::size_t count = ok ? static_cast<std::size_t>(head[0] | head[1] << 8) : 0;
    std::string bytes(count * 2, '\0');
    if (ok && count > 0) ok = platform::dos_read_exact(handle, bytes.data(), bytes.size()) == 0;
    platform::dos_close(handle);
    if (!ok) return false;
    entries->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        (*entries)[i] =
            static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return true;
}

bool choose_primary_index() {
    SessionRecord& s = platform::session();
    const DatabaseState& database = s.database;
    // Capped because the number is used below as a subscript of database.indexes.
    const int indexes = std::min<int>(database.index_count, kMaxIndexes);
    ui::set_colour(ui::screen_normal());
    ui::clear_screen();
    ui::title_bar("S e l e c t   P r i m a r y   I n d e x");
    ui::MenuSpec spec;
    spec.first_row = 6;
    spec.row_step = 2;
    spec.first_column = 20;
    spec.letters = std::string(kOrderLetters);
    spec.flags = ui::kMenuLetters | ui::kMenuKeepSelection;
    std::vector<std::string> labels = {"Record Number"};
    spec.help_lines.emplace_back("Access records in entered order");
    for (int k = 1; k <= indexes; ++k) {
        labels.push_back(index_expression_text(k).substr(0, kExpressionShown));
        spec.help_lines.push_back("Access records using the index: " +
                                  database.indexes[k].name.str());
    }
    // Both 1 (in use) and -1 (present but not in use) offer the list.
    const bool list_offered = s.search_list_state != 0;
    if (list_offered) {
        labels.emplace_back("Search List");
        spec.help_lines.emplace_back("Access records using the Search list");
    }
    ui::ScreenFields fields = ui::screen_fields();
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string item = std::string(1, kOrderLetters[i]) + ".. " + labels[i];
        // Row and column repeat spec.first_row, row_step and first_column; change them together or
        // the menu's selection will not match the text.
        ui::scr_write_initial(fields, 6 + 2 * static_cast<int>(i), 20, normal.foreground,
                              normal.background, high.foreground, high.background, item);
    }
    ui::locate(25, 1);
    ui::key_legend("Esc", "Exit  ");
    spec.item_count = static_cast<int>(labels.size());
    // Items count from 0: with two indexes, 0 is record number, 1 and 2 are the indexes and 3 is
    // the search list. An index item is thus also its primary_index value.
    const int list_item = indexes + 1;
    spec.selection = list_offered && s.search_list_state == 1
                         ? list_item
                         : std::min<int>(database.primary_index, indexes);
    for (;;) {
        const ui::MenuResult result = run_menu(spec);
        // An empty choice means a key that picked nothing: Esc leaves before anything is changed,
        // others run the menu again.
        if (result.choice.empty()) {
            if (result.key == std::string(1, keys::kEscape)) return false;
            continue;
        }
        const int item = result.choice_number - 1;
        if (item < 0 || item >= spec.item_count) continue;
        if (list_offered && item == list_item) {
            set_search_list_flag(1);
        } else {
            s.database.primary_index = static_cast<std::uint16_t>(item);
            // The list goes from in use to merely present, so the menu can still offer it next
            // time. States 0 and -1 stay as they are.
            if (s.search_list_state == 1) set_search_list_flag(-1);
        }
        return true;
    }
}

// A search list in use outranks the primary index, which keeps its value and takes effect again
// once the list is put aside.
Access order_access(int direction) {
    const SessionRecord& s = platform::session();
    if (s.search_list_state == 1) return Access::search_list;
    if (s.database.primary_index == 0) return Access::record_number;
    return direction > 0 ? Access::index_forward : Access::index_backward;
}

void start_order(RecordOrder& order) {
    order.direction = 1;
    order.access = order_access(1);
    if (order.access == Access::search_list) {
        open_search_list(order);
        return;
    }
    if (order.access == Access::record_number) {
        // Record 0 lies just before the first, so the first forward step reads record 1.
        platform::session().database.current_record = 0;
        return;
    }
    int status = 0;
    checked([&] { return fm_index_first(status, primary_slot()); });
}

void report_bad_search_list() {
    ui::beep();
    ui::message_line("Bad/Missing Search List", ui::MessageKind::error);
    ui::set_colour(ui::screen_highlight());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::press_enter();
    framework::return_to_main_menu();
}

void open_search_list(RecordOrder& order) {
    // The report does not return, so the lines below run only with a list that was read
    // completely.
    if (!read_search_list(&order.list)) report_bad_search_list();
    order.list_position = 1;
    order.direction = 1;
    order.access = Access::search_list;
}

int step_record(RecordOrder& order) {
    // One marker covers the whole run, and its destructor puts the screen back on each way out.
    StepMarker marker(order.quiet);
    for (;;) {
        const int result = move_once(order);
        if (result != kStepFound) return result;
        if (visible(order.deleted)) return kStepFound;
        if (space_pressed()) {
            // Only the session's mode changes here; the settings file is not rewritten. The hidden
            // record just read stays the current one.
            platform::session().display_mode = kDisplayAll;
            return kStepInterrupted;
        }
    }
}

namespace {

// Places the position one step outside the chosen end and lets step_record do the rest, so hidden
// records at the end are skipped too. Going back through three entries starts at position 5, and
// the step reads position 4, the last entry.
int from_outside(RecordOrder& order, int direction) {
    order.direction = direction;
    DatabaseState& database = platform::session().database;
    int status = 0;
    switch (order.access) {
        case Access::search_list:
            order.list_position =
                direction > 0 ? 1 : static_cast<std::uint32_t>(order.list.size() + 2);
            break;
        case Access::record_number:
            database.current_record =
                direction > 0 ? 0 : static_cast<std::uint16_t>(database.record_count + 1);
            break;
        case Access::index_forward:
        case Access::index_backward:
            order.access = direction > 0 ? Access::index_forward : Access::index_backward;
            if (direction > 0) {
                checked([&] { return fm_index_first(status, primary_slot()); });
            } else {
                checked([&] { return fm_index_last(status, primary_slot()); });
            }
            break;
    }
    return step_record(order);
}

}  // namespace

int first_record(RecordOrder& order) {
    return from_outside(order, 1);
}

int last_record(RecordOrder& order) {
    return from_outside(order, -1);
}

bool choose_display_mode() {
    ui::ScreenFields fields = ui::screen_fields();
    std::string saved(160, '\0');
    ui::scr_save(fields, 25, 1, saved);
    ui::set_colour(ui::screen_normal());
    ui::clear_line(25);
    ui::locate(25, 1);
    ui::print("Display mode  : ");
    const ColourPair normal = ui::screen_normal(), high = ui::screen_highlight();
    const auto item = [&](std::string_view letter, std::string_view rest) {
        ui::set_colour(high);
        ui::print(letter);
        ui::set_colour(normal);
        ui::print(rest);
    };
    item("A", "ll, ");
    item("N", "ot deleted or ");
    item("D", "eleted");
    // No display mode has the value 0, so it marks that nothing has been chosen, and it is still 0
    // after Esc.
    std::int16_t mode = 0;
    for (;;) {
        const std::string key = ui::read_key();
        if (ui::is_main_menu_key(key)) ui::leave_by_main_menu_key();
        if (key == std::string(1, keys::kEscape)) break;
        // Clearing bit 0x20 turns a small letter into its capital: 'n' (0x6E) becomes 'N' (0x4E).
        // Keys longer than one character become 0 and get the buzz.
        const char c = key.size() == 1 ? static_cast<char>(key[0] & ~0x20) : 0;
        if (c == 'A') mode = kDisplayAll;
        if (c == 'N') mode = kDisplayNotDeleted;
        if (c == 'D') mode = kDisplayDeleted;
        if (mode != 0) break;
        ui::low_buzz();
    }
    ui::scr_restore(fields, 25, 1, saved);
    if (mode == 0) return false;
    // Compared before the session is overwritten. The settings are saved even when the same mode
    // is picked again, and the result tells of the mode, not of the save.
    const bool changed = mode != platform::session().display_mode;
    platform::session().display_mode = mode;
    save_database_settings();
    return changed;
}

}  // namespace qb::db
