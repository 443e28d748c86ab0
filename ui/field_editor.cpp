/*
 * Edits one field on the screen until an exit key, then returns the text, the cursor position and
 * that key. run() repeats three steps: normalise() moves the cursor off literals and the scroll
 * window over it, read_with_cursor() draws the field and waits for a key, and act() changes the
 * text or asks to leave. The text may be shorter than the field; the template supplies what is
 * shown beyond it. Inserting and deleting shift characters between input positions, so literals
 * stay in place. Positions count from 0.
 */
#include "ui/field_editor.h"

#include <algorithm>
#include <vector>

#include "platform/key_codes.h"
#include "ui/cursor.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

constexpr char kInput = '_';

// "_" or a blank is an input position, "|" a literal blank; past the caller's template every
// position takes input.
std::string prepare_template(std::string_view given, int length) {
    std::string prepared(static_cast<std::size_t>(length), kInput);
    for (std::size_t k = 0; k < given.size() && k < prepared.size(); ++k) {
        char c = given[k];
        // Given blanks become '_', so a blank in the prepared template is a literal and literal()
        // needs just one comparison. For example "A| _" becomes "A __". Anything beyond the field
        // length is ignored.
        prepared[k] = c == '|' ? ' ' : (c == ' ' ? kInput : c);
    }
    return prepared;
}

enum class Action { stay, exit };

class FieldEditor {
  public:
    FieldEditor(ScreenFields fields, const FieldEdit& edit)
        : fields_(fields),
          edit_(edit),
          length_(std::clamp(edit.length, 1, 255)),
          width_(std::max(edit.width, 1)),
          template_(prepare_template(edit.field_template, length_)),
          text_(edit.initial.substr(0, static_cast<std::size_t>(length_))),
          i_(std::max(edit.cursor, 0)) {
        // A window wider than the field would make length_ - width_, the last scroll position,
        // negative.
        if (edit.scroll && width_ > length_) width_ = length_;
        first_key_clears_ = edit.first_key == FieldEdit::FirstKey::by_start
                                ? edit.cursor == 0
                                : edit.first_key == FieldEdit::FirstKey::clears;
    }

    FieldEditResult run() {
        for (;;) {
            // Runs before every key, so the key handlers may leave the cursor on a literal or past
            // the end.
            normalise();
            std::string key = read_with_cursor();
            if (act(key) == Action::exit) return finish(key);
        }
    }

  private:
    int n() const { return static_cast<int>(text_.size()); }
    bool literal(int position) const {
        return template_[static_cast<std::size_t>(position)] != kInput;
    }
    // The character a position gets when the text grows over it: its literal, or a blank.
    char filler(int position) const {
        return literal(position) ? template_[static_cast<std::size_t>(position)] : ' ';
    }
    char& at(int position) { return text_[static_cast<std::size_t>(position)]; }

    int last_input_position() const {
        for (int k = length_ - 1; k >= 0; --k) {
            if (!literal(k)) return k;
        }
        return length_ - 1;
    }

    // Keeps the cursor inside the text and off literals (filling them in), and the scroll
    // window over the cursor.
    void normalise() {
        i_ = std::min(i_, n());
        // With template "__/__", text "12" and the cursor at 2, the '/' is appended and the cursor
        // moves to 3. As the cursor was first limited to the text's end, an appended character
        // lands exactly under it.
        while (i_ < length_ && literal(i_)) {
            if (i_ >= n()) {
                text_.push_back(filler(i_));
            } else {
                at(i_) = filler(i_);
            }
            ++i_;
        }
        if (i_ >= length_) i_ = last_input_position();
        if (!edit_.scroll) return;
        // With length 10 and width 4, a cursor at 6 moves the window from 0 to 3, showing 3 to 6;
        // a cursor at 9 puts it at 6, the last full window.
        if (i_ < s_) {
            s_ = i_;
        } else if (i_ >= length_ - 1) {
            s_ = length_ - width_;
        } else if (i_ - s_ >= width_) {
            s_ = i_ - width_ + 1;
        }
    }

    char shown_at(int position) const {
        if (position < n()) return text_[static_cast<std::size_t>(position)];
        // Input positions not yet reached by the text show the template's '_'.
        if (position < length_) return template_[static_cast<std::size_t>(position)];
        return ' ';
    }

    void redraw() {
        if (edit_.scroll) {
            std::string window;
            for (int k = 0; k < width_; ++k) window.push_back(shown_at(s_ + k));
            write(edit_.row, edit_.column, window);
        } else if (width_ < length_) {
            // Wraps the field into lines of width_ cells: length 10 and width 4 give lines of 4, 4
            // and 2.
            for (int start = 0; start < length_; start += width_) {
                std::string line;
                for (int k = start; k < std::min(start + width_, length_); ++k) {
                    line.push_back(shown_at(k));
                }
                write(edit_.row + start / width_, edit_.column, line);
            }
        } else {
            std::string cells;
            for (int k = 0; k < length_; ++k) cells.push_back(shown_at(k));
            write(edit_.row, edit_.column, cells);  // runs on across the right edge
        }
    }

    void write(int row, int column, const std::string& cells) {
        scr_write(fields_, row, column, edit_.foreground, edit_.background, cells);
    }

    void place_edit_cursor() {
        if (edit_.scroll) {
            int offset = i_ + 1 >= length_ ? width_ - 1 : i_ - s_;
            place_cursor(edit_.row, edit_.column + offset);
        } else if (width_ < length_) {
            place_cursor(edit_.row + i_ / width_, edit_.column + i_ % width_);
        } else {
            // Follows text that runs across the right edge of the 80-column screen: from column
            // 78, position 5 is cell 82, which is column 3 of the next row.
            int cell = edit_.column - 1 + i_;
            place_cursor(edit_.row + cell / 80, cell % 80 + 1);
        }
    }

    std::string read_with_cursor() {
        redraw();
        place_edit_cursor();
        if (insert_) {
            show_insert_cursor();
        } else {
            show_overwrite_cursor();
        }
        std::string key = read_key();
        hide_cursor();
        return key;
    }

    Action act(const std::string& key) {
        // A one-byte key is a character; two bytes with a leading zero carry a scan code. Other
        // lengths are ignored.
        if (key.size() == 1) return act_on_character(static_cast<unsigned char>(key[0]));
        if (key.size() == 2 && key[0] == '\0') {
            return act_on_extended(static_cast<unsigned char>(key[1]));
        }
        return Action::stay;
    }

    Action act_on_character(unsigned char c) {
        if (c == keys::kEnter || c == keys::kEscape || c == keys::kTab) return Action::exit;
        if (c == keys::kClearField) {
            first_key_clears_ = false;
            text_.clear();
            i_ = 0;
        } else if (c == keys::kBackspace) {
            first_key_clears_ = false;
            backspace();
        } else if (c >= 32) {
            type_printable(static_cast<char>(c));
        }
        return Action::stay;
    }

    Action act_on_extended(unsigned char scan) {
        switch (scan) {
            case keys::kScanInsert:
                insert_ = !insert_;
                break;
            case keys::kScanDelete:
                delete_at_cursor();
                break;
            case keys::kScanHome:
                i_ = 0;
                break;
            case keys::kScanEnd:
                i_ = n();
                break;
            case keys::kScanLeft:
                if (i_ == 0) return Action::exit;
                i_ = previous_input_position(i_);
                break;
            case keys::kScanRight:
                if (i_ >= n() || i_ + 1 == length_) return Action::exit;
                // Leaves the field when only literals lie ahead. Otherwise one step is enough, as
                // normalise() carries the cursor over literals.
                if (next_position_skipping_literals(i_) >= length_) return Action::exit;
                ++i_;
                break;
            case keys::kScanCtrlLeft:
                word_left();
                break;
            case keys::kScanCtrlRight:
                word_right();
                break;
            default:
                return is_exit_scan(scan) ? Action::exit : Action::stay;
        }
        // Moving or editing first means the user wants to keep the text, so a later character no
        // longer clears it. Unknown keys return earlier and leave the flag set.
        first_key_clears_ = false;
        return Action::stay;
    }

    static bool is_exit_scan(unsigned char scan) {
        static constexpr unsigned char kExits[] = {
            keys::kScanUp,           keys::kScanDown,    keys::kScanPageUp,   keys::kScanPageDown,
            keys::kScanShiftTab,     keys::kScanCtrlEnd, keys::kScanCtrlHome, keys::kScanCtrlPageUp,
            keys::kScanCtrlPageDown, keys::kScanAltF10};
        if (scan >= keys::kScanF1 && scan < keys::kScanF1 + 10) return true;
        return std::find(std::begin(kExits), std::end(kExits), scan) != std::end(kExits);
    }

    int previous_input_position(int from) const {
        int k = from - 1;
        while (k > 0 && literal(k)) --k;
        return std::max(k, 0);
    }

    int next_position_skipping_literals(int from) const {
        int k = from + 1;
        while (k < length_ && literal(k)) ++k;
        return k;
    }

    void backspace() {
        if (i_ == 0) return;
        i_ = previous_input_position(i_);
        // The search for an input position stops at 0 even if that is a literal, which must not be
        // deleted.
        if (!literal(i_)) delete_at_cursor();
    }

    void type_printable(char c) {
        if (first_key_clears_) {
            first_key_clears_ = false;
            text_.clear();
            i_ = 0;
            // Puts leading literals back into the emptied text before the character is stored:
            // with template "(__" the text becomes "(" and the cursor 1.
            normalise();
        }
        if (i_ >= length_) return;
        if (insert_) {
            open_gap();
        } else {
            while (n() <= i_) text_.push_back(filler(n()));
        }
        char replaced = at(i_);
        at(i_) = c;
        if (i_ + 1 < length_) {
            ++i_;
        } else if (length_ != 1 && replaced != ' ') {
            click();
        }
    }

    // Insert mode: grow the text up to the next input position, then shift the input positions
    // from the cursor on one input position to the right; the last one falls off.
    void open_gap() {
        if (n() < length_) {
            while (n() < length_) {
                int grown = n();
                text_.push_back(filler(grown));
                if (!literal(grown)) break;
            }
        }
        // With template "__/__", text "12/3" and the cursor at 0, the text has just grown to "12/3
        // ". The shift makes it "11/23", and typing x then gives "x1/23".
        std::vector<int> inputs = input_positions(i_, n());
        // Goes from the end backwards so that each character is copied before it is overwritten.
        for (std::size_t k = inputs.size(); k-- > 1;) at(inputs[k]) = at(inputs[k - 1]);
    }

    std::vector<int> input_positions(int from, int end) const {
        std::vector<int> positions;
        for (int k = from; k < end; ++k) {
            if (!literal(k)) positions.push_back(k);
        }
        return positions;
    }

    void delete_at_cursor() {
        if (i_ >= n()) return;
        // Closes the gap across literals: deleting at 0 in "x1/23" gives "12/3 ", and the trim
        // below leaves "12/3". The trim never goes below the cursor.
        std::vector<int> inputs = input_positions(i_ + 1, n());
        int previous = i_;
        for (int position : inputs) {
            at(previous) = at(position);
            previous = position;
        }
        at(previous) = ' ';
        while (n() > i_ && (literal(n() - 1) || text_.back() == ' ')) text_.pop_back();
        // Pulls the window back when no text is left in it.
        if (s_ > 0 && n() <= s_) s_ = std::max(n() - 1, 0);
    }

    bool blank_input(int position) const {
        return !literal(position) && text_[static_cast<std::size_t>(position)] == ' ';
    }
    bool word_input(int position) const {
        return !literal(position) && text_[static_cast<std::size_t>(position)] != ' ';
    }

    // Skips literals, then blanks, then the word itself, stopping at a literal: in "ab cd" the
    // cursor goes from 5 to 3, then to 0.
    void word_left() {
        if (i_ == 0) return;
        int k = std::min(i_, n());
        while (k > 0 && literal(k - 1)) --k;
        while (k > 0 && blank_input(k - 1)) --k;
        while (k > 0 && word_input(k - 1)) --k;
        i_ = k;
    }

    // Ends at the next word, the end of the text or a literal; normalise() then steps over the
    // literal.
    void word_right() {
        int k = i_;
        while (k < n() && word_input(k)) ++k;
        while (k < n() && blank_input(k)) ++k;
        i_ = k;
    }

    FieldEditResult finish(const std::string& key) {
        if (n() > length_) text_.resize(static_cast<std::size_t>(length_));
        while (n() > 1 && text_.back() == ' ') text_.pop_back();
        return {text_, i_, key};
    }

    ScreenFields fields_;
    // Held by reference, so the caller's FieldEdit must outlive the editor; edit_field does so by
    // running it within the call.
    const FieldEdit& edit_;
    // Members are initialised in this order, and template_ and text_ use length_, so length_ has
    // to stay above them.
    int length_;
    int width_;
    std::string template_;
    std::string text_;
    int i_;
    int s_ = 0;
    bool insert_ = true;
    bool first_key_clears_ = false;
};

}  // namespace

FieldEditResult edit_field(ScreenFields fields, const FieldEdit& edit) {
    return FieldEditor(fields, edit).run();
}

}  // namespace qb::ui
