/*
 * Runs a menu: it moves a bar over the items, whose texts it does not print itself, reads keys and
 * returns the choice. MenuRun first completes the caller's spec in place, then loops: a key goes
 * to letter_key or, without kMenuLetters, to other_key, and either may hand it on to
 * navigation_key. An empty optional means go on reading; a result passes through finish, which
 * adds the key and the selection. The bar's place lives in spec_.selection, while shown_ remembers
 * the item last painted, so draw can restore that item before painting the new one.
 */
#include "ui/menu.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/screen.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

bool is_char(std::string_view key, char c) {
    return key.size() == 1 && key[0] == c;
}

class MenuRun {
  public:
    // The spec is held by reference and changed, so it must outlive the run.
    explicit MenuRun(MenuSpec& spec) : spec_(spec) { apply_defaults(); }

    MenuResult run() {
        if (spec_.item_count >= 1) draw();
        for (;;) {
            std::string key = read_key();
            std::optional<MenuResult> result =
                (spec_.flags & kMenuLetters) ? letter_key(key) : other_key(key);
            if (result) return finish(*result, key);
        }
    }

  private:
    bool has(std::uint16_t flag) const { return (spec_.flags & flag) != 0; }
    int count() const { return spec_.item_count; }
    // Never 0, even for an empty menu, since other methods divide by it.
    int per_column() const {
        return spec_.items_per_column > 0 ? spec_.items_per_column : std::max(count(), 1);
    }
    // With a row list there are two columns: every item after the first column's count sits in
    // the second, however many there are (the main menu has 8 and 9).
    int column_of(int item) const {
        // With 17 items and 8 in the first column, item 16 is in column 1 here, while the division
        // below would put it in column 2.
        if (has(kMenuRowList)) return item < per_column() ? 0 : 1;
        return item / per_column();
    }
    int first_of_column(int column) const { return column * per_column(); }
    int end_of_column(int column) const {
        if (has(kMenuRowList) && column >= 1) return count();
        return std::min(first_of_column(column) + per_column(), count());
    }
    int last_column() const { return column_of(count() - 1); }

    void apply_defaults() {
        if (!has(kMenuInputPosition)) {
            spec_.input_row = 21;
            spec_.input_column = 25;
        }
        if (!has(kMenuKeepSelection) || spec_.selection < 0 || spec_.selection >= count()) {
            spec_.selection = 0;
        }
        if (!has(kMenuKeepPrompt)) spec_.prompt.clear();
        bool many = count() >= 10;
        // A free answer wins over a given bar width. With neither, ten items or more widen the bar
        // from 3 cells to 4.
        if (has(kMenuFreeAnswer)) {
            bar_width_ = 3;
        } else if (has(kMenuBarWidth)) {
            bar_width_ = spec_.bar_width;
        } else {
            bar_width_ = many ? 4 : 3;
        }
        answer_length_ = (many && !has(kMenuFreeAnswer) && !has(kMenuBarWidth)) ? 2 : 1;
    }

    // Without a row list, first row 4, step 2 and 8 per column put item 10 on row 4 + 2 * 2 = 8.
    // An item past the end of row_list falls on the first row.
    int item_row(int item) const {
        if (has(kMenuRowList)) {
            if (item < static_cast<int>(spec_.row_list.size())) {
                return static_cast<unsigned char>(spec_.row_list[static_cast<std::size_t>(item)]);
            }
            return spec_.first_row;
        }
        return spec_.first_row + (item % per_column()) * spec_.row_step;
    }
    int item_column(int item) const {
        return spec_.first_column + column_of(item) * spec_.column_step;
    }

    // Step 2: bar, prompt, help line.
    void draw() {
        ScreenFields fields = screen_fields();
        // On the first draw shown_ is -1 and nothing is restored. When old and new item are the
        // same, the bar is painted last and stays.
        if (shown_ >= 0 && shown_ < count()) repaint_normal(fields, shown_);
        ColourPair bar = bar_colour();
        scr_set_attr(fields, item_row(spec_.selection), item_column(spec_.selection),
                     bar.foreground, bar.background, bar_width_);
        shown_ = spec_.selection;
        ColourPair normal = screen_normal();
        scr_write(fields, spec_.input_row, spec_.input_column, normal.foreground, normal.background,
                  spec_.prompt);
        scr_fill(fields, spec_.input_row, answer_column(), normal.foreground, normal.background,
                 bar_width_);
        if (!has(kMenuNoHelpLine) && platform::session().help_mode != 0) draw_help_line(fields);
    }

    void repaint_normal(ScreenFields fields, int item) {
        ColourPair normal = screen_normal();
        ColourPair highlight = screen_highlight();
        if (has(kMenuLetters)) {
            scr_recolour_initial(fields, item_row(item), item_column(item), bar_width_,
                                 normal.foreground, normal.background, highlight.foreground,
                                 highlight.background);
        } else {
            scr_set_attr(fields, item_row(item), item_column(item), highlight.foreground,
                         highlight.background, bar_width_);
        }
    }

    void draw_help_line(ScreenFields fields) {
        ColourPair normal = screen_normal();
        // The row is blanked first so that a shorter help text leaves no end of a longer one, and
        // an item without a help text leaves the row empty.
        scr_fill(fields, 24, 1, normal.foreground, normal.background, 80);
        if (has(kMenuLetterEnds)) {
            scr_fill(fields, 25, 1, normal.foreground, normal.background, 80);
        }
        std::size_t item = static_cast<std::size_t>(spec_.selection);
        if (item < spec_.help_lines.size()) {
            ColourPair value = value_colour();
            scr_write(fields, 24, 1, value.foreground, value.background, spec_.help_lines[item]);
        }
    }

    int answer_column() const { return spec_.input_column + static_cast<int>(spec_.prompt.size()); }

    void show_answer() {
        ColourPair bar = bar_colour();
        std::string field = std::string(1, static_cast<char>(221)) + answer_;
        // Padding to a fixed size wipes the character a backspace took away.
        field.resize(static_cast<std::size_t>(answer_length_) + 1, ' ');
        scr_write(screen_fields(), spec_.input_row, answer_column(), bar.foreground, bar.background,
                  field);
    }

    // Step 8: with flag 1, function and page keys end the menu with no choice.
    bool ends_on_function_key(std::string_view key) const {
        if (!has(kMenuFunctionKeysEnd)) return false;
        const KeyTable& table = platform::session().keys;
        // The range compares key strings byte by byte, so it relies on the table's F1 to F10
        // entries being in rising order. The emptiness tests matter because an empty F1 would sort
        // below every key.
        bool in_f_range = !table.f[1].empty() && !table.f[10].empty() && key >= table.f[1].view() &&
                          key <= table.f[10].view();
        return in_f_range || is_key(key, table.page_up) || is_key(key, table.page_down);
    }

    MenuResult no_choice() const { return MenuResult{}; }

    MenuResult item_chosen(std::string choice) const {
        return MenuResult{std::move(choice), spec_.selection + 1, {}, spec_.selection};
    }

    // Step 4: letter menus.  A letter chooses its item at once; Enter and F10 choose the item
    // under the bar as if its letter had been pressed; Tab moves like the five-step key does
    // elsewhere.
    std::optional<MenuResult> letter_key(std::string key) {
        // Changes the local copy only; run still reports F10 as the key. This comes before the
        // function-key test in navigation_key, so F10 chooses the barred item even with
        // kMenuFunctionKeysEnd.
        if (is_f10(key)) key = std::string(1, keys::kEnter);
        if (is_char(key, keys::kEnter) && count() >= 1) return barred_item_chosen();
        bool to_navigation = key.size() == 2 || is_char(key, keys::kEscape) || is_char(key, ' ') ||
                             is_main_menu_key(key) ||
                             is_key(key, platform::session().keys.five_forward);
        if (to_navigation) return navigation_key(key);
        if (key.empty()) return std::nullopt;
        // The typed character is raised to a capital, so letters must hold capitals. With letters
        // ASRX, r is found at 2: selection 2, choice R, item number 3. The selection must be set
        // before item_chosen reads it.
        std::size_t found = spec_.letters.find(upper(key[0]));
        if (found == std::string::npos || static_cast<int>(found) >= count()) return std::nullopt;
        spec_.selection = static_cast<int>(found);
        return item_chosen(std::string(1, spec_.letters[found]));
    }

    MenuResult barred_item_chosen() const {
        const auto at = static_cast<std::size_t>(spec_.selection);
        if (at < spec_.letters.size()) return item_chosen(std::string(1, spec_.letters[at]));
        return item_chosen(" " + std::to_string(spec_.selection + 1));
    }

    // Steps 5 and 6: every other menu.
    std::optional<MenuResult> other_key(const std::string& key) {
        if (ends_on_function_key(key)) return no_choice();
        if (is_char(key, static_cast<char>(keys::kClearField))) {
            answer_.clear();
            if (count() >= 1) draw();
            return std::nullopt;
        }
        // From here a typed answer takes the key, so Enter and the arrows mean something else
        // while answer_ is not empty.
        if (!answer_.empty()) return typed_answer_key(key);
        if (has(kMenuLetterEnds) && key.size() == 1 && upper(key[0]) >= 'A' &&
            upper(key[0]) <= 'Z') {
            // The choice stays empty; the caller learns the letter from the key that finish adds.
            return MenuResult{{}, 0, {}, spec_.selection};
        }
        if (is_char(key, keys::kEnter)) {
            if (count() < 1) return std::nullopt;
            return item_chosen(" " + std::to_string(spec_.selection + 1));
        }
        if (has(kMenuFreeAnswer) && key.size() == 1 && is_letter(key[0])) {
            answer_ = std::string(1, upper(key[0]));
            show_answer();
            return std::nullopt;
        }
        return navigation_key(key);
    }

    static bool is_letter(char c) {
        char u = upper(c);
        return u >= 'A' && u <= 'Z';
    }

    // Called only with a non-empty answer_, which pop_back needs. When backspace empties it, the
    // next key is handled as a menu key again.
    std::optional<MenuResult> typed_answer_key(const std::string& key) {
        if (is_char(key, keys::kEnter)) return MenuResult{answer_, 0, {}, spec_.selection};
        if (is_char(key, keys::kEscape)) return no_choice();
        if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
            if (static_cast<int>(answer_.size()) < answer_length_) answer_ += key;
        } else if (is_char(key, keys::kBackspace)) {
            answer_.pop_back();
        } else {
            answer_.clear();
            if (count() >= 1) draw();
        }
        show_answer();
        return std::nullopt;
    }

    // Step 7: moving the selection; Esc and the main-menu key leave.
    std::optional<MenuResult> navigation_key(const std::string& key) {
        // Comes before the main-menu test, so a main-menu key within the F1 to F10 range ends the
        // menu here when the flag is set.
        if (ends_on_function_key(key)) return no_choice();
        if (is_char(key, keys::kEscape)) return no_choice();
        if (is_main_menu_key(key)) leave_by_main_menu_key();
        if (count() >= 1 && move_selection(key)) draw();
        return std::nullopt;
    }

    bool move_selection(const std::string& key) {
        const KeyTable& table = platform::session().keys;
        int last = count() - 1;
        int& at = spec_.selection;
        if (is_key(key, table.up)) {
            at = at == 0 ? last : at - 1;
        } else if (is_key(key, table.down) || is_char(key, ' ')) {
            at = at == last ? 0 : at + 1;
        } else if (is_key(key, table.five_forward)) {
            // With 17 items, 14 goes to 16 and only the next press goes round to 0; backwards, 3
            // goes to 0 and then to 16.
            at = at == last ? 0 : std::min(at + 5, last);
        } else if (is_key(key, table.five_back)) {
            at = at == 0 ? last : std::max(at - 5, 0);
        } else if (is_key(key, table.first_item)) {
            at = 0;
        } else if (is_key(key, table.last_item)) {
            at = last;
        } else if (has(kMenuColumns)) {
            return move_between_columns(key);
        } else {
            return false;
        }
        return true;
    }

    bool move_between_columns(const std::string& key) {
        const KeyTable& table = platform::session().keys;
        bool jump_left = is_key(key, table.column_jump_left);
        bool jump_right = is_key(key, table.column_jump_right);
        if (is_key(key, table.right) || (jump_right && has(kMenuRowList))) {
            step_column(+1);
        } else if (is_key(key, table.left) || (jump_left && has(kMenuRowList))) {
            step_column(-1);
        } else if (jump_left) {
            // Same row of the first column: with 8 per column, item 19 becomes 3.
            spec_.selection %= per_column();
        } else if (jump_right) {
            spec_.selection = same_row_in_last_column();
        } else {
            return false;
        }
        return true;
    }

    void step_column(int direction) {
        int target = column_of(spec_.selection) + direction;
        if (target < 0 || target > last_column()) return;
        if (!has(kMenuRowList)) {
            int item = spec_.selection + direction * per_column();
            // A row the target column lacks leaves the bar in place: with 17 items and 8 per
            // column, item 9 would go to 17, which does not exist.
            if (item >= 0 && item < count()) spec_.selection = item;
            return;
        }
        int first = first_of_column(target);
        int end = end_of_column(target);
        int row = item_row(spec_.selection);
        // Picks the first item level with or below the old row, so rows must rise within a column.
        // With rows 5, 7 and 9 there, row 6 leads to 7, while row 10 finds none and takes the
        // last.
        for (int item = first; item < end; ++item) {
            if (item_row(item) >= row) {
                spec_.selection = item;
                return;
            }
        }
        spec_.selection = end - 1;
    }

    int same_row_in_last_column() const {
        int row_index = spec_.selection % per_column();
        // With 20 items and 8 per column, item 5 tries 21, which does not exist, and settles on
        // 13. The search ends at the latest in the item's own column.
        for (int column = last_column(); column >= 0; --column) {
            int item = column * per_column() + row_index;
            if (item < count()) return item;
        }
        return spec_.selection;
    }

    MenuResult finish(MenuResult result, const std::string& key) {
        result.key = key;
        result.selection = spec_.selection;
        return result;
    }

    MenuSpec& spec_;
    int bar_width_ = 3;
    int answer_length_ = 1;
    std::string answer_;
    int shown_ = -1;  // item that carries the bar on screen
};

}  // namespace

// The spec keeps the last selection, so a further call with kMenuKeepSelection opens on the same
// item.
MenuResult run_menu(MenuSpec& spec) {
    return MenuRun(spec).run();
}

}  // namespace qb::ui
