/*
 * Reads typed items from the bytes of a definition file with one cursor, position_, that only
 * moves forward. The methods share it, so a caller has to ask for items in the order the file
 * holds them. integer is built on number, and count on line. read_definition_file supplies the
 * bytes, which must outlive the reader because it keeps only a view of them.
 */
#include "print/definition_items.h"

#include <cmath>

#include "expr/number_text.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"

namespace qb::printing {
namespace {

bool is_number_separator(char c) {
    return c == ',' || c == ' ' || c == '\r' || c == '\n';
}

double number_of(std::string_view text) {
    std::optional<double> value = expr::leading_number(text);
    return value ? *value : 0;
}

int clamped_integer(double value) {
    // The range is checked before the cast, because converting an out-of-range double to int is
    // undefined. 40000 gives 32767 and -2.9 gives -2.
    if (!(value > -32768)) return -32768;  // NaN lands here too
    if (value > 32767) return 32767;
    return static_cast<int>(std::trunc(value));
}

}  // namespace

bool ItemReader::line(std::string* text) {
    if (at_end()) return false;
    std::size_t end = bytes_.find('\n', position_);
    std::size_t next = end == std::string_view::npos ? bytes_.size() : end + 1;
    // A last line without a line feed runs to the end of the bytes.
    if (end == std::string_view::npos) end = bytes_.size();
    std::string_view found = bytes_.substr(position_, end - position_);
    if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
    text->assign(found);
    position_ = next;
    return true;
}

bool ItemReader::number(double* value) {
    while (!at_end() &&
           (bytes_[position_] == ' ' || bytes_[position_] == '\r' || bytes_[position_] == '\n')) {
        ++position_;
    }
    if (at_end()) return false;
    // A leading comma is not skipped, so "1,,2" reads as 1, 0 and 2.
    std::size_t start = position_;
    while (!at_end() && !is_number_separator(bytes_[position_])) ++position_;
    *value = number_of(bytes_.substr(start, position_ - start));
    // The separator after the number: blanks, then one comma or one line end.
    while (!at_end() && bytes_[position_] == ' ') ++position_;
    if (at_end()) return true;
    if (bytes_[position_] == ',') {
        ++position_;
    } else if (bytes_[position_] == '\r') {
        ++position_;
        // CR LF is taken as a pair; a line feed left behind would make the next line() return an
        // empty text.
        if (!at_end() && bytes_[position_] == '\n') ++position_;
    } else if (bytes_[position_] == '\n') {
        ++position_;
    }
    return true;
}

bool ItemReader::integer(int* value) {
    double read = 0;
    if (!number(&read)) return false;
    *value = clamped_integer(read);
    return true;
}

bool ItemReader::count(int* value) {
    std::string text;
    if (!line(&text)) return false;
    *value = clamped_integer(number_of(text));
    return true;
}

int read_definition_file(std::string_view dos_name, std::string* bytes) {
    int handle = 0;
    int error = platform::dos_open(dos_name, platform::DosAccess::read, &handle);
    if (error != platform::kDosOk) return error;
    // Cleared only after the open succeeds, so a failed open leaves the caller's text as it was. A
    // read error later returns with the blocks read so far.
    bytes->clear();
    char block[8192];
    for (;;) {
        std::size_t got = 0;
        error = platform::dos_read(handle, block, sizeof block, &got);
        if (error != platform::kDosOk || got == 0) break;
        bytes->append(block, got);
    }
    platform::dos_close(handle);
    return error;
}

}  // namespace qb::printing
