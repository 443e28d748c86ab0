// The items of a definition file (reports, labels, printer drivers): plain text read strictly in
// order, two kinds of item.
//
//   line    the whole text up to the line end (CR LF, or a lone LF), taken as it stands, commas
//           and quotes included.  At the end of the file the rest of the text is the line; when
//           nothing is left there is no line.
//   number  a free-format number: leading blanks and line ends are skipped, the item ends at a
//           comma, a blank or a line end.  Blanks after it are skipped, then one comma or one
//           line end is consumed with it, so a line item read after the last number of a group
//           starts on the next line.
//
// A count stored as a line ("12") is read as a line and converted with count_value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qb::report {

class DefinitionItems {
  public:
    explicit DefinitionItems(std::string_view text) : text_(text) {}

    // The next line item; nullopt at the end of the text.
    std::optional<std::string> line();
    // The next number item's numeric value; nullopt at the end of the text.  An item that does
    // not start with a number reads as 0, as the numeric-text conversion gives.
    std::optional<double> number();
    // The next number item as a 16-bit value (rounded): nullopt at the end of the text or when
    // the value lies outside -32768..65535.
    std::optional<int> word();

    bool at_end() const { return at_ >= text_.size(); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The numeric-text conversion of a count held in a line item: the number the text starts with
// (leading blanks skipped), rounded; non-numeric text is 0.  nullopt when it lies outside
// -32768..65535.
std::optional<int> count_value(std::string_view line);

}  // namespace qb::report
