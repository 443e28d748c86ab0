// Reading the definition files (report and label definitions, printer drivers) item by item.
// A *line* is the whole text up to CR LF, commas and quotes included.  A *number* is a free-form
// item ended by a comma, blank or line end; blanks and line ends before it are skipped, and the
// separator after it (a comma, or the line end after trailing blanks) is consumed, so the next
// line item starts on the next line.  A text that is not a number reads as 0.
#pragma once

#include <string>
#include <string_view>

namespace qb::printing {

class ItemReader {
  public:
    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

    // False when the file has ended (no item left).
    bool line(std::string* text);
    bool number(double* value);
    // A number item as a whole number (cut toward zero, clamped to 16 bits).
    bool integer(int* value);
    // A line holding a count, read with the numeric-text conversion (non-numeric text is 0).
    bool count(int* value);

    bool at_end() const { return position_ >= bytes_.size(); }
    std::size_t position() const { return position_; }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Reads a whole definition file from the data drive and directory into *bytes: a DOS error
// number, 0 on success (53 when it is missing).
int read_definition_file(std::string_view dos_name, std::string* bytes);

}  // namespace qb::printing
