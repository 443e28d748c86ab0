// The table screen of table mode: condition rows of field, operator, value and connector.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/main_menu_return.h"
#include "platform/key_codes.h"
#include "platform/session.h"
#include "search/screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace qb::search {
namespace {

namespace keys = platform::keys;

constexpr int kFirstRow = 3;
constexpr int kFieldColumn = 5, kOperatorColumn = 20, kValueColumn = 30, kConnectorColumn = 70;
// Starting at column 30, 35 characters end at column 64, clear of the connector at 70. A longer
// value is cut in the display and scrolls in the editor.
constexpr int kValueShown = 35;
// The values follow the columns from left to right, and the enum is unscoped so that column_ can
// be an int stepped with ++ and --.
enum Column { kField = 0, kOperator, kValue, kConnector };

const DatabaseState& database() {
    return platform::session().database;
}

// Both bounds are checked before indexing, so a class code is not used as an array index but goes
// to class_type.
char type_of(int field) {
    if (field >= 1 && field <= database().field_count && field <= kMaxFields) {
        return database().fields[field].type;
    }
    return class_type(field);
}

// The result becomes the editor's length limit: a character field of width 20 takes 20 characters,
// while a memo or a row without a known field takes 255.
int value_limit(const ConditionRow& row) {
    if (row.field >= 1 && row.field <= database().field_count && row.field <= kMaxFields) {
        const FieldDef& f = database().fields[row.field];
        if (f.type == 'M') return 255;
        // A date is typed as it is shown, MM/DD/YYYY, not in the field's eight stored digits.
        if (f.type == 'D') return 10;
        return std::max<int>(f.width, 1);
    }
    switch (row.field) {
        case kAnyNumeric:
            return 16;
        case kAnyDate:
            return 10;
        case kAnyLogical:
            return 1;
        default:
            return 255;
    }
}

// The field number of a typed name: a field (exact), a class, or 0.
int field_number(const std::string& name) {
    // The comparison is exact, so the name must arrive trimmed and in upper case, as take_field
    // passes it. Fields are tried before classes, so a field wins over a class of the same name.
    for (int i = 1; i <= database().field_count && i <= kMaxFields; ++i) {
        if (database().fields[i].name.view() == name) return i;
    }
    return class_code(name);
}

// Edits the caller's criteria in place, one column of one row at a time. Entries accepted before
// Esc therefore stay in the criteria although run() then returns false.
class TableScreen {
  public:
    TableScreen(SearchCriteria& criteria, bool saving) : criteria_(criteria), saving_(saving) {}

    // The screen is drawn once here; after that each pass edits whatever cell current_ and column_
    // point at, and the key that ended the edit moves them.
    bool run() {
        draw();
        for (;;) {
            const Outcome outcome = edit_column();
            if (outcome == Outcome::accept) return true;
            if (outcome == Outcome::leave) return false;
        }
    }

  private:
    // With stay the loop edits again, in the same cell or in the one the last key moved to.
    enum class Outcome { stay, accept, leave };

    // The index is not checked: callers keep it from 0 to kMaxRows - 1.
    ConditionRow& row(int i) { return criteria_.rows[static_cast<std::size_t>(i)]; }
    int used() const { return criteria_.rows_in_use; }

    void draw() {
        ui::set_colour(ui::screen_normal());
        ui::clear_screen();
        ui::title_bar("S e a r c h   C r e a t i o n");
        ui::set_colour(ui::screen_normal());
        ui::print_at(2, 1,
                     "    Field          Op.       Search For What?                       And/Or");
        ui::rule_line();
        ui::locate(25, 1);
        ui::key_legend("F3", "Insert   ");
        ui::key_legend("F5", "Delete   ");
        ui::key_legend("F10", saving_ ? "Save" : "Continue");
        draw_rows();
    }

    // Goes through the unused rows too, so that the line of a row just deleted is wiped.
    void draw_rows() {
        for (int i = 0; i < kMaxRows; ++i) draw_row(i);
    }

    void draw_row(int i) {
        const int screen_row = kFirstRow + i;
        ui::set_colour(ui::screen_normal());
        ui::clear_line(screen_row);
        // The line has been cleared by now, so an unused row shows as blank.
        if (i >= used()) return;
        const ConditionRow& r = criteria_.rows[static_cast<std::size_t>(i)];
        ui::set_colour(ui::value_colour());
        ui::print_at(screen_row, kFieldColumn, r.field_name);
        ui::print_at(screen_row, kOperatorColumn, r.op_text);
        ui::print_at(screen_row, kValueColumn, r.value.substr(0, kValueShown));
        // A connector joins its row to the next one, so the last row's is kept but not shown: with
        // three rows in use, rows 0 and 1 show theirs.
        if (i < used() - 1) ui::print_at(screen_row, kConnectorColumn, r.connector_text);
        ui::set_colour(ui::screen_normal());
    }

    void prompt(std::string_view text, std::string_view f1_label) {
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        ui::print_at(24, 1, text);
        if (!f1_label.empty()) ui::key_legend("F1", f1_label);
        ui::set_colour(ui::screen_normal());
    }

    // length is how many characters may be typed and width how many are visible. A 50-character
    // value in the 35-wide column scrolls; an 8-character one gets a field 8 wide and does not.
    ui::FieldEditResult edit(int column, int length, int width, const std::string& initial) {
        const ColourPair colour = ui::value_colour();
        ui::FieldEdit e;
        e.row = kFirstRow + current_;
        e.column = column;
        e.foreground = colour.foreground;
        e.background = colour.background;
        e.length = std::clamp(length, 1, 255);
        e.width = std::min(width, e.length);
        e.scroll = length > width;
        e.initial = initial;
        return ui::edit_field(ui::screen_fields(), e);
    }

    static bool is(const std::string& key, char c) { return key == std::string(1, c); }

    // Column and row moves for the keys every column shares.  Returns false for keys it does not
    // know.
    bool move(const std::string& key) {
        const KeyTable& t = platform::session().keys;
        if (is(key, keys::kEnter)) {
            if (column_ == kConnector) {
                next_row();
            } else {
                next_column();
            }
        } else if (ui::is_key(key, t.right) || ui::is_key(key, t.five_forward)) {
            if (column_ == kConnector) {
                next_row();
            } else {
                next_column();
            }
        } else if (ui::is_key(key, t.left) || ui::is_key(key, t.five_back)) {
            // Left from the value column of a memo row goes 2, 1, 0 and so passes over the
            // operator. From the field column it goes to the connector of the row above; on row 0
            // nothing moves, but the key still counts as known.
            if (column_ > kField) {
                --column_;
                if (column_ == kOperator && type_of(row(current_).field) == 'M') --column_;
            } else if (current_ > 0) {
                --current_;
                column_ = kConnector;
            }
        } else if (ui::is_key(key, t.up)) {
            // Up, like Down between rows in use, keeps the column; next_row() goes back to the
            // field column.
            if (current_ > 0) --current_;
        } else if (ui::is_key(key, t.down)) {
            if (current_ + 1 < used()) {
                ++current_;
            } else {
                next_row();
            }
        } else {
            return false;
        }
        return true;
    }

    // move() calls this only while column_ is left of the connector, so the step cannot run past
    // the last column. A memo row skips the operator because take_field has already set it.
    void next_column() {
        ++column_;
        if (column_ == kOperator && type_of(row(current_).field) == 'M') ++column_;
    }

    // From the last column (or Down on the last row): the next row, taken into use when needed.
    void next_row() {
        // With the table full there is no row to go to, so the cursor returns to the first column
        // of the same row.
        if (current_ + 1 >= kMaxRows) {
            column_ = kField;
            return;
        }
        if (current_ + 1 >= used()) {
            // The row is blanked before it is counted, so nothing left in that slot can appear,
            // and the count is raised before drawing because draw_row goes by used().
            row(current_ + 1) = ConditionRow{};
            ++criteria_.rows_in_use;
            draw_row(current_);  // its connector shows now
            draw_row(current_ + 1);
        }
        ++current_;
        column_ = kField;
    }

    // Acts on the key that ended an edit, after edit_column has dealt with the entry. The keys
    // that concern the whole table come first, and what is left is tried as a cursor move.
    Outcome table_key(const std::string& key) {
        const KeyTable& t = platform::session().keys;
        if (ui::is_main_menu_key(key)) framework::return_to_main_menu();
        if (is(key, keys::kEscape)) return Outcome::leave;
        if (ui::is_f10(key)) return Outcome::accept;
        if (ui::is_key(key, t.f[3])) {
            // The shift below writes row(used()), which would lie beyond the last row if the table
            // were full.
            if (used() >= kMaxRows) {
                ui::beep();
                return Outcome::stay;
            }
            // Copies from the end downwards so that no row is overwritten before it has been
            // moved. With three rows and the cursor on row 1, row 2 goes to 3, row 1 goes to 2,
            // and row 1 is then blanked.
            for (int i = used(); i > current_; --i) row(i) = row(i - 1);
            row(current_) = ConditionRow{};
            ++criteria_.rows_in_use;
            column_ = kField;
            draw_rows();
            return Outcome::stay;
        }
        if (ui::is_key(key, t.f[5])) {
            // Closes the gap from the cursor downwards, so deleting row 1 of three copies row 2
            // into it and then blanks row 2. A single remaining row is emptied instead of removed,
            // which keeps the count at 1 or more.
            for (int i = current_; i + 1 < used(); ++i) row(i) = row(i + 1);
            if (used() > 1) {
                row(used() - 1) = ConditionRow{};
                --criteria_.rows_in_use;
            } else {
                row(0) = ConditionRow{};
            }
            // After the last row is deleted the cursor would point past the rows in use: on row 2
            // of three, the count drops to 2 and the cursor to row 1.
            current_ = std::min(current_, used() - 1);
            column_ = kField;
            draw_rows();
            return Outcome::stay;
        }
        if (!move(key)) ui::low_buzz();
        return Outcome::stay;
    }

    // Edits the current column once; a refused entry stays on it.
    Outcome edit_column() {
        // The reference names a slot, not a condition: table_key may shift the rows, so r must not
        // be used after that call.
        ConditionRow& r = row(current_);
        ui::FieldEditResult result;
        bool accepted = true;
        switch (column_) {
            case kField: {
                prompt("Enter fieldname to be searched  ", "Fieldnames  ");
                result = edit(kFieldColumn, 10, 10, r.field_name);
                if (ui::is_key(result.key, platform::session().keys.f[1])) {
                    const std::string chosen = pick_field();
                    // Leaving the list without a choice drops the typed text as well; the row is
                    // unchanged and the same column is edited again.
                    if (chosen.empty()) return Outcome::stay;
                    result.text = chosen;
                    // The choice is handled as if it had been typed and ended with Enter, so it
                    // passes the same check and moves on to the next column.
                    result.key = std::string(1, keys::kEnter);
                }
                accepted = take_field(r, result);
                break;
            }
            case kOperator: {
                prompt("Enter relational operator  ", "Operators  ");
                result = edit(kOperatorColumn, 2, 2, r.op_text);
                if (ui::is_key(result.key, platform::session().keys.f[1])) {
                    const std::string chosen = pick_operator(r);
                    if (chosen.empty()) return Outcome::stay;
                    result.text = chosen;
                    result.key = std::string(1, keys::kEnter);
                }
                accepted = take_operator(r, result);
                break;
            }
            case kValue:
                prompt("Enter text or value to search for", "");
                result = edit(kValueColumn, value_limit(r), kValueShown, r.value);
                // Stored in upper case because the record texts are upper-cased before they are
                // compared. No value is refused here, and Esc keeps the old one.
                if (!is(result.key, keys::kEscape)) r.value = upper(result.text);
                break;
            default:
                prompt("Enter logical operator AND or OR", "");
                result = edit(kConnectorColumn, 3, 3, r.connector_text);
                accepted = take_connector(r, result);
                break;
        }
        // Redrawn from the stored row before the key acts, so a refused text gives way to the last
        // accepted one.
        draw_row(current_);
        // These two keys work even after a refused entry, so a wrong name cannot hold the user in
        // the column. Other keys, F10 included, are dropped until the entry is accepted.
        if (is(result.key, keys::kEscape) || ui::is_main_menu_key(result.key))
            return table_key(result.key);
        if (!accepted) {
            ui::beep();
            return Outcome::stay;
        }
        return table_key(result.key);
    }

    // The result tells whether the entry is accepted. A refused name returns before anything is
    // stored, so number and name in the row stay a matching pair.
    bool take_field(ConditionRow& r, const ui::FieldEditResult& result) {
        if (is(result.key, keys::kEscape)) return true;
        const std::string name = upper(trim_leading(trim_trailing(result.text)));
        if (name.empty() && r.field_name.empty()) return true;  // an unused row may be passed
        const int number = field_number(name);
        if (number == 0) return false;
        r.field = number;
        r.field_name = name;
        // Left and right moves skip the operator column of a memo row, so its operator has to be
        // filled in here.
        if (type_of(number) == 'M') {
            r.op = kAnyOccurrence;
            r.op_text = "*A";
        }
        return true;
    }

    bool take_operator(ConditionRow& r, const ui::FieldEditResult& result) {
        if (is(result.key, keys::kEscape)) return true;
        const std::string text = upper(trim_leading(trim_trailing(result.text)));
        const int op = operator_number(text);
        if (op == 0) return false;
        r.op = op;
        r.op_text = text;
        return true;
    }

    // The first letter decides, so A, AN and AND all store AND, and anything starting with O
    // stores OR. An empty entry keeps the present connector.
    static bool take_connector(ConditionRow& r, const ui::FieldEditResult& result) {
        if (is(result.key, keys::kEscape)) return true;
        const std::string text = upper(trim_leading(trim_trailing(result.text)));
        if (text.empty()) return true;
        if (text[0] == 'A' || text == "AND") {
            r.connector = kConnectorAnd;
            r.connector_text = "AND";
        } else if (text[0] == 'O' || text == "OR") {
            r.connector = kConnectorOr;
            r.connector_text = "OR";
        } else {
            return false;
        }
        return true;
    }

    // Returns the chosen line, or an empty string when none was chosen. The left column moves with
    // the width to keep the right edge in place: width 12 gives a window 14 wide at column 66,
    // width 26 one 28 wide at column 52, both ending at column 79.
    std::string pick(const std::vector<std::string>& lines, int width) {
        ui::ScreenFields fields = ui::screen_fields();
        std::string bottom(320, '\0');
        ui::scr_save(fields, 24, 1, bottom);
        ui::PickWindow window;
        window.top_row = 4;
        window.width = width + 2;
        window.left_column = 78 - width;
        window.height = std::min(static_cast<int>(lines.size()) + 2, 19);
        window.line_width = width;
        const int chosen = ui::pick_from_list(lines, window);
        draw();
        ui::scr_restore(fields, 24, 1, bottom);
        return chosen == 0 ? std::string() : lines[static_cast<std::size_t>(chosen - 1)];
    }

    // Lists the database's fields in field order and then the five class names. The text returned
    // is looked up again by take_field, so the position in the list does not matter.
    std::string pick_field() {
        std::vector<std::string> lines;
        for (int i = 1; i <= database().field_count && i <= kMaxFields; ++i) {
            lines.push_back(database().fields[i].name.str());
        }
        for (int code : {kAnyCharacter, kAnyNumeric, kAnyDate, kAnyLogical, kAnyMemo}) {
            lines.emplace_back(class_name(code));
        }
        return pick(lines, 12);
    }

    // A memo row is offered one operator, a numeric row the six comparisons, and other types those
    // six plus five text operators.
    std::string pick_operator(const ConditionRow& r) {
        std::vector<int> ops = {kEqual, kGreater, kLess, kGreaterEqual, kLessEqual, kNotEqual};
        const char type = type_of(r.field);
        if (type == 'M') {
            ops = {kAnyOccurrence};
        } else if (type != 'N') {
            ops.insert(ops.end(), {kSoundsLike, kAnyOccurrence, kFirstOccurrence,
                                   kLeadingOccurrence, kWordOccurrence});
        }
        std::vector<std::string> lines;
        for (int op : ops) lines.emplace_back(operator_line(op));
        const std::string chosen = pick(lines, 26);
        // Keeps the operator sign at the start of the line, up to the first blank. An empty choice
        // stays empty, which edit_column takes as no choice.
        return chosen.substr(0, chosen.find(' '));
    }

    SearchCriteria& criteria_;
    // Changes only the F10 label; what is done with the accepted criteria is up to the caller.
    bool saving_;
    int current_ = 0;
    int column_ = kField;
};

}  // namespace

bool edit_table(SearchCriteria& criteria, bool saving) {
    // The screen relies on at least one row in use, since the cursor starts on row 0, and on no
    // more than the array holds. The corrected count stays in the caller's criteria.
    criteria.rows_in_use = std::clamp(criteria.rows_in_use, 1, kMaxRows);
    return TableScreen(criteria, saving).run();
}

}  // namespace qb::search
