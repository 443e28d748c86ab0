// Comma-separated text as other programs write it (RFC 4180): records end with CR LF or LF, a
// field that holds the separator, a quote or a line break is quoted, and a quote inside a quoted
// field is doubled.  The separator is the caller's choice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qb::transfer {

enum class CsvError {
    none,
    unterminated_quote,  // the text ends inside a quoted field
    text_after_quote,    // a closing quote followed by something other than a separator or line end
    binary,              // a NUL byte: not a text file
};

// Why the reader stopped, for the user.
std::string_view csv_error_text(CsvError error);

// Reads records one by one from text held whole in memory.  A UTF-8 byte order mark at the start
// is skipped; lines that are wholly empty are no records.  A quote inside an unquoted field is
// taken as it stands.
class CsvReader {
  public:
    CsvReader(std::string_view text, char separator);

    // The next record into *fields (reusing its strings); false at the end or on an error.
    bool next(std::vector<std::string>* fields);
    CsvError error() const { return error_; }
    // The line (1-based) the last record read, or the error, began on.
    std::size_t line() const { return record_line_; }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t record_line_ = 0;
    char separator_;
    CsvError error_ = CsvError::none;
};

// Appends one field, quoted when it needs to be.
void append_csv_field(std::string* out, std::string_view value, char separator);
// Appends a whole record and its CR LF.  A record of one empty value is written as "" (an empty
// line would be no record at all).
void append_csv_record(std::string* out, const std::vector<std::string>& values, char separator);

}  // namespace qb::transfer
