// Reading a definition file (field rules, input forms) item by item, the way the designers that
// write them lay the items out.  Three kinds of item:
//   line    the whole text up to the line end (CR LF, or a lone LF), commas and quotes included;
//   number  a free-format number ended by a comma, blanks or the line end; the blanks, the comma
//           and a line end that follow it are consumed with it, so a line item after the last
//           number of a group starts on the next line;
//   text    a text ended by a comma or the line end, or enclosed in double quotes.
// Every byte is untrusted: running out of items, or a number that is not one, makes the reader
// fail, and every later item fails too, so a caller checks ok() once at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::view {

class DefinitionItems {
  public:
    explicit DefinitionItems(std::string_view text) : text_(text) {}

    std::string line();
    // A number item; a text that is not a number fails the reader and gives 0.
    double number();
    // A number item that must be a whole number within [low, high]; otherwise the reader fails.
    int whole_number(int low, int high);
    // A line holding a count (converted like VAL: no number reads as 0) within [low, high].
    int count_line(int low, int high);
    std::string text();

    bool ok() const { return ok_; }
    // Marks the file damaged (a value the caller found unusable).
    void fail() { ok_ = false; }

  private:
    bool at_line_end() const;
    void skip_line_end();
    void skip_blanks();

    std::string_view text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace qb::view
