/*
 * Keeps the memo as one byte string with a cursor offset, and derives from it the list of screen
 * lines. Changes edit the string and then call layout, which rebuilds the lines and scrolls the
 * window; moves only set the cursor and scroll. The cursor has to be right before layout runs,
 * because layout ends by scrolling to it. There is at least one line after each layout, even for
 * an empty text, and the position functions depend on that.
 */
#include "view/memo_text.h"

#include <algorithm>

namespace qb::view {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kSoft = static_cast<char>(141);
constexpr char kTextEnd = 26;

// Unlike separator, this counts every LF, so word moves pass over whole line ends.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == kCr || c == kSoft || c == kLf;
}

}  // namespace

MemoText::MemoText(std::string text, std::size_t capacity, bool read_only)
    : text_(std::move(text)), capacity_(capacity), read_only_(read_only) {
    layout();
}

// An LF separates words only as the second half of a soft break; a lone LF is treated as part of a
// word.
bool MemoText::separator(std::size_t offset) const {
    const char c = text_[offset];
    if (c == ' ' || c == '\t' || c == kCr || c == kSoft) return true;
    return c == kLf && offset > 0 && text_[offset - 1] == kSoft;
}

std::size_t MemoText::pair_after(std::size_t offset) const {
    if (offset + 1 < text_.size() && text_[offset + 1] == kLf &&
        (text_[offset] == kCr || text_[offset] == kSoft)) {
        return 2;
    }
    return 1;
}

// Cuts each paragraph at the last separator within 67 characters. With 100 characters and the last
// such blank at offset 60, the lines are [0,61) and [61,100); without a blank they are [0,67) and
// [67,100). A paragraph of exactly 67 characters is not cut.
void MemoText::layout() {
    lines_.clear();
    const std::size_t size = text_.size();
    std::size_t pos = 0;
    for (;;) {
        std::size_t paragraph_end = text_.find(kCr, pos);
        if (paragraph_end == std::string::npos) paragraph_end = size;
        while (paragraph_end - pos > static_cast<std::size_t>(kMemoLineWidth)) {
            std::size_t cut = pos + kMemoLineWidth;
            for (std::size_t i = pos + kMemoLineWidth; i > pos; --i) {
                if (separator(i - 1)) {
                    cut = i;
                    break;
                }
            }
            lines_.push_back({pos, cut, false});
            pos = cut;
        }
        // Added even when it is empty, so "ab" with CR LF gives a hard line [0,2) and an empty
        // last line [4,4) where the cursor can stand.
        lines_.push_back({pos, paragraph_end, paragraph_end < size});
        if (paragraph_end >= size) break;
        pos = paragraph_end + 1;
        if (pos < size && text_[pos] == kLf) ++pos;
    }
    scroll_to_cursor();
}

int MemoText::cursor_line() const {
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const Line& line = lines_[l];
        if (cursor_ < line.end || (cursor_ == line.end && (line.hard || l + 1 == lines_.size())))
            return static_cast<int>(l);
        if (cursor_ < line.end + (line.hard ? pair_after(line.end) : 0)) return static_cast<int>(l);
    }
    return static_cast<int>(lines_.size()) - 1;
}

int MemoText::cursor_column() const {
    return static_cast<int>(cursor_ - lines_[static_cast<std::size_t>(cursor_line())].start);
}

std::size_t MemoText::line_end_position(int line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    if (l.hard || line + 1 == static_cast<int>(lines_.size())) return l.end;
    // The end offset of a wrapped line is already the next line's start, so the last place on
    // [0,61) is 60.
    return l.end > l.start ? l.end - 1 : l.start;
}

// Out-of-range lines and columns are clamped, so callers may pass a line such as -7. Column 50 on
// a ten-character hard line becomes 10, and that shorter column is what the next move starts from.
void MemoText::place(int line, int column) {
    line = std::clamp(line, 0, static_cast<int>(lines_.size()) - 1);
    const Line& l = lines_[static_cast<std::size_t>(line)];
    cursor_ =
        std::min(l.start + static_cast<std::size_t>(std::max(column, 0)), line_end_position(line));
    scroll_to_cursor();
}

void MemoText::scroll_to_cursor() {
    const int line = cursor_line();
    if (line < top_) top_ = line;
    if (line >= top_ + kMemoWindowRows) top_ = line - kMemoWindowRows + 1;
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(lines_.size()) - 1));
}

char MemoText::shown(std::size_t offset) const {
    const char c = text_[offset];
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == kSoft) return ' ';
    return c;
}

// Calls layout itself, so callers set the cursor to its new place before calling this.
void MemoText::erase(std::size_t offset, std::size_t count) {
    text_.erase(offset, count);
    changed_ = true;
    layout();
}

// Does not call layout: the caller first moves the cursor past the new bytes. A refused insert
// leaves the text untouched.
bool MemoText::insert(std::size_t offset, std::string_view bytes) {
    if (text_.size() + bytes.size() > capacity_) return false;
    text_.insert(offset, bytes);
    changed_ = true;
    return true;
}

bool MemoText::type(unsigned char c) {
    if (read_only_ || c < 32 || c == 127) return false;
    const char ch = static_cast<char>(c);
    if (!insert_ && cursor_ < text_.size()) {
        const char under = text_[cursor_];
        // Overwriting a line break or the end mark would join lines or lose the mark, so in these
        // cases the character is inserted before it. A true overwrite does not grow the text and
        // works even when the buffer is full.
        const bool keeps = under == kCr || under == kSoft || under == kTextEnd ||
                           (under == kLf && separator(cursor_));
        if (!keeps) {
            text_[cursor_] = ch;
            ++cursor_;
            changed_ = true;
            layout();
            return true;
        }
    }
    if (!insert(cursor_, std::string_view(&ch, 1))) return false;
    ++cursor_;
    layout();
    return true;
}

bool MemoText::new_line() {
    if (read_only_ || !insert(cursor_, "\r\n")) return false;
    cursor_ += 2;
    layout();
    return true;
}

bool MemoText::backspace() {
    if (read_only_ || cursor_ == 0) return false;
    // A line break goes as a unit: in "ab", CR LF, "cd" with the cursor at 4, two bytes are erased
    // from offset 2 and the cursor stands at 2 in "abcd".
    std::size_t from = cursor_ - 1;
    if (text_[from] == kLf && from > 0 && (text_[from - 1] == kCr || text_[from - 1] == kSoft)) {
        --from;
    }
    const std::size_t count = cursor_ - from;
    cursor_ = from;
    erase(from, count);
    return true;
}

bool MemoText::delete_char() {
    if (read_only_ || cursor_ >= text_.size()) return false;
    erase(cursor_, pair_after(cursor_));
    return true;
}

// Deletes the line as laid out, not the paragraph. A wrapped line loses only its own part, a hard
// line goes with its CR LF, and an empty last line has nothing to delete.
bool MemoText::delete_line() {
    if (read_only_) return false;
    const Line line = lines_[static_cast<std::size_t>(cursor_line())];
    std::size_t end = line.end;
    if (line.hard) end += pair_after(line.end);
    if (end == line.start) return false;
    cursor_ = line.start;
    erase(line.start, end - line.start);
    return true;
}

bool MemoText::left() {
    if (cursor_ == 0) return false;
    --cursor_;
    // Steps over CR LF in one move, as right does, so the cursor does not stop on the LF.
    if (text_[cursor_] == kLf && cursor_ > 0 && text_[cursor_ - 1] == kCr) --cursor_;
    scroll_to_cursor();
    return true;
}

bool MemoText::right() {
    if (cursor_ >= text_.size()) return false;
    cursor_ += text_[cursor_] == kCr ? pair_after(cursor_) : 1;
    scroll_to_cursor();
    return true;
}

void MemoText::home() {
    place(cursor_line(), 0);
}

void MemoText::end() {
    const int line = cursor_line();
    cursor_ = line_end_position(line);
    scroll_to_cursor();
}

bool MemoText::up() {
    const int line = cursor_line();
    if (line == 0) return false;
    place(line - 1, cursor_column());
    return true;
}

bool MemoText::down() {
    const int line = cursor_line();
    if (line + 1 >= static_cast<int>(lines_.size())) return false;
    place(line + 1, cursor_column());
    return true;
}

void MemoText::page_up() {
    const int column = cursor_column();
    const int line = cursor_line();
    // The window moves before the cursor, so the cursor keeps its row where possible; place then
    // clamps the line at 0.
    top_ = std::max(0, top_ - kMemoWindowRows);
    place(line - kMemoWindowRows, column);
}

void MemoText::page_down() {
    const int column = cursor_column();
    const int line = cursor_line();
    const int last = static_cast<int>(lines_.size()) - 1;
    top_ = std::min(std::max(0, last - kMemoWindowRows + 1), top_ + kMemoWindowRows);
    place(std::min(last, line + kMemoWindowRows), column);
}

void MemoText::window_top() {
    place(top_, 0);
}

void MemoText::window_bottom() {
    place(std::min(top_ + kMemoWindowRows - 1, static_cast<int>(lines_.size()) - 1), 0);
}

void MemoText::text_start() {
    cursor_ = 0;
    scroll_to_cursor();
}

void MemoText::text_end() {
    cursor_ = text_.size();
    scroll_to_cursor();
}

// Skips blanks first and then the word before them, so it stops on a word's first character, or at
// offset 0.
void MemoText::word_left() {
    while (cursor_ > 0 && blank(text_[cursor_ - 1])) --cursor_;
    while (cursor_ > 0 && !blank(text_[cursor_ - 1])) --cursor_;
    scroll_to_cursor();
}

void MemoText::word_right() {
    while (cursor_ < text_.size() && !blank(text_[cursor_])) ++cursor_;
    while (cursor_ < text_.size() && blank(text_[cursor_])) ++cursor_;
    scroll_to_cursor();
}

}  // namespace qb::view
