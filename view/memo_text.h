// The text of the memo editor and what its keys do to it, without the screen.
//
// The text is bytes as the memo file holds them: a line end typed by the user is CR LF; a text
// from another tool may hold soft line breaks (character 141, then LF), which are word
// separators like blanks, tabs and CR.  For the window the text is laid out in lines of at most
// 67 characters, broken after the last separator that fits (a word longer than a line is broken
// at 67); a CR (with its LF) ends a paragraph.  The layout is made afresh after every change, so
// a paragraph is always wrapped as a whole.  The editor never adds soft breaks of its own: the
// text written back holds exactly what was there and what the user typed.
//
// The cursor is a byte offset; it never stands on the LF of a CR LF pair.  A line's end is the
// offset of its CR (or of the text end); a wrapped line's end is the next line's start, where the
// cursor belongs to the next line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qb::view {

inline constexpr int kMemoLineWidth = 67;
inline constexpr int kMemoWindowRows = 22;

class MemoText {
  public:
    struct Line {
        std::size_t start = 0, end = 0;  // [start, end) shown
        bool hard = false;               // ended by a CR
    };

    // `read_only`: every change is refused (a memo too long for the buffer, a read-only session).
    MemoText(std::string text, std::size_t capacity, bool read_only);

    const std::string& text() const { return text_; }
    const std::vector<Line>& lines() const { return lines_; }
    std::size_t cursor() const { return cursor_; }
    int cursor_line() const;
    int cursor_column() const;        // 0-based
    int top() const { return top_; }  // the first line in the window
    bool changed() const { return changed_; }
    bool insert_mode() const { return insert_; }
    bool read_only() const { return read_only_; }

    // Changes; false when refused (read only, the buffer full, nothing to delete).
    bool type(unsigned char c);
    bool new_line();
    bool backspace();
    bool delete_char();
    bool delete_line();
    void toggle_insert() { insert_ = !insert_; }

    // Moves; false when the cursor could not move.
    bool left();
    bool right();
    void home();
    void end();
    bool up();
    bool down();
    void page_up();
    void page_down();
    void window_top();     // first row and column of the window
    void window_bottom();  // the last line shown in the window
    void text_start();
    void text_end();
    void word_left();
    void word_right();

    // The character shown for the byte at `offset` (separators and control bytes as blanks).
    char shown(std::size_t offset) const;

  private:
    void layout();
    void place(int line, int column);  // the column clamped to the line
    std::size_t line_end_position(int line) const;
    void scroll_to_cursor();
    bool separator(std::size_t offset) const;
    std::size_t pair_after(std::size_t offset) const;  // 2 for CR LF or 141 LF at offset, else 1
    void erase(std::size_t offset, std::size_t count);
    bool insert(std::size_t offset, std::string_view bytes);

    std::string text_;
    std::size_t capacity_;
    bool read_only_;
    bool insert_ = true;
    bool changed_ = false;
    std::size_t cursor_ = 0;
    int top_ = 0;
    std::vector<Line> lines_;
};

}  // namespace qb::view
