/*
 * Draws a box, then runs a key loop that ends with a chosen line or a cancel. pick_from_list turns
 * away an empty list and passes the window through fitted_window, so PickList can rely on at least
 * one line and one cell inside the frame. Each turn of the loop paints the visible lines, reads a
 * key, and either returns or lets move shift the current line. move changes only current_; the
 * next draw_lines makes the visible part follow it.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/session.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/screen.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

constexpr char kTopLeft = static_cast<char>(213), kTopRight = static_cast<char>(184);
constexpr char kBottomLeft = static_cast<char>(212), kBottomRight = static_cast<char>(190);
constexpr char kDouble = static_cast<char>(205), kSide = static_cast<char>(179);

// Three rows and three columns are the least that leave one cell inside the frame. A box at row 11
// may be 15 high, since 11 + 15 - 1 is 25, but not 16.
bool fits(const PickWindow& w) {
    return w.top_row >= 1 && w.left_column >= 1 && w.height >= 3 && w.width >= 3 &&
           w.top_row + w.height - 1 <= 25 && w.left_column + w.width - 1 <= 80;
}

void draw_frame(const PickWindow& w) {
    ColourPair colour = current_colour();
    auto line = [&](int row, char left, char fill, char right) {
        std::string cells = left + std::string(static_cast<std::size_t>(w.width - 2), fill) + right;
        scr_write(screen_fields(), row, w.left_column, colour.foreground, colour.background, cells);
    };
    line(w.top_row, kTopLeft, kDouble, kTopRight);
    // The blanks between the sides also clear the cells that draw_lines leaves alone when
    // line_width is narrower than the frame.
    for (int row = w.top_row + 1; row < w.top_row + w.height - 1; ++row) {
        line(row, kSide, ' ', kSide);
    }
    line(w.top_row + w.height - 1, kBottomLeft, kDouble, kBottomRight);
}

class PickList {
  public:
    // Both clamps need a lower bound no greater than the upper one, so the list must not be empty
    // and the width must be at least 3. A start_line of 0 or 1 gives index 0.
    PickList(const std::vector<std::string>& lines, const PickWindow& window)
        : lines_(lines),
          window_(window),
          page_(window.height - 2),
          cells_(std::clamp(window.line_width, 1, window.width - 2)),
          current_(std::clamp(window.start_line, 1, static_cast<int>(lines.size())) - 1) {}

    int run() {
        draw_frame(window_);
        for (;;) {
            draw_lines();
            std::string key = read_key();
            if (key == std::string(1, keys::kEnter) || is_f10(key)) return current_ + 1;
            if (key == std::string(1, keys::kEscape)) return 0;
            if (is_main_menu_key(key)) leave_by_main_menu_key();
            move(key);
        }
    }

  private:
    int last() const { return static_cast<int>(lines_.size()) - 1; }

    void move(const std::string& key) {
        const KeyTable& table = platform::session().keys;
        if (is_key(key, table.up) || is_key(key, table.five_back)) {
            current_ = std::max(current_ - 1, 0);
        } else if (is_key(key, table.down) || is_key(key, table.five_forward) || key == " ") {
            current_ = std::min(current_ + 1, last());
        } else if (is_key(key, table.page_up)) {
            current_ = std::max(current_ - page_, 0);
        } else if (is_key(key, table.page_down)) {
            current_ = std::min(current_ + page_, last());
        } else if (is_key(key, table.first_item)) {
            current_ = 0;
        } else if (is_key(key, table.last_item)) {
            current_ = last();
        }
    }

    // Keeps the current line inside the window, then paints the visible lines.
    void draw_lines() {
        if (current_ < top_) top_ = current_;
        if (current_ >= top_ + page_) top_ = current_ - page_ + 1;
        ColourPair normal = current_colour();
        ColourPair bar = bar_colour();
        for (int k = 0; k < page_; ++k) {
            int line = top_ + k;
            std::string_view text;
            if (line <= last()) text = lines_[static_cast<std::size_t>(line)];
            ColourPair colour = line == current_ ? bar : normal;
            scr_write_window(screen_fields(), window_.top_row + 1 + k, window_.left_column + 1,
                             colour.foreground, colour.background, text, 1, cells_);
        }
    }

    // A reference, not a copy: the caller's list has to outlive the object.
    const std::vector<std::string>& lines_;
    PickWindow window_;
    int page_;
    int cells_;
    int current_;
    int top_ = 0;
};

}  // namespace

PickWindow fitted_window(PickWindow window) {
    if (fits(window)) return window;
    PickWindow fallback;
    // These two stay as the caller gave them; the PickList constructor clamps them.
    fallback.line_width = window.line_width;
    fallback.start_line = window.start_line;
    return fallback;
}

int pick_from_list(const std::vector<std::string>& lines, PickWindow window) {
    if (lines.empty()) return 0;
    return PickList(lines, fitted_window(window)).run();
}

}  // namespace qb::ui
