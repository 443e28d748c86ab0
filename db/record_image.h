// The record image and the field values taken from it.
//
// The record image is the current record as the file manager stores it, without the deleted
// mark: the fields in field order, each exactly its width in bytes, field 1 at byte 0.  Every
// program keeps the current record as one text per field (values[1..n]; values[0] is the text
// "!NULL!") and packs those texts back into an image before every write.
//
// Stored forms: N right-justified digits with exactly `decimals` decimals (asterisks when the
// number does not fit); D eight digits YYYYMMDD, eight blanks when blank; L one of T, F, Y, N in
// upper case (? for anything else), blank when blank, as other dBASE readers expect; C and M
// padded with blanks to the width.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::db {

inline constexpr std::string_view kNullValue = "!NULL!";

// values[0] = "!NULL!", values[i] = the width(i) bytes of field i.  An image shorter than the
// fields (a damaged field table) gives blanks for the missing bytes.
std::vector<std::string> split_record(std::string_view image, const DatabaseState& database);
// The same into *values (resized to field_count + 1), reusing its strings: no allocation per
// record in a run over many records.
void split_record(std::string_view image, const DatabaseState& database,
                  std::vector<std::string>* values);

// A number typed as text (read like BASIC's VAL: leading blanks, sign, digits, point, exponent;
// reading stops at the first other character) rounded half away from zero to `decimals`,
// right-justified in `width`; `width` asterisks when it does not fit.
std::string pack_number(std::string_view value, int width, int decimals);

enum class DateError { none, month, day };

// Display form (month, day, year as digit runs of up to 2, 2 and 4 digits, each followed by one
// separator character) to YYYYMMDD.  Blanks are removed first; all blank gives eight blanks.
// Month or day 0 become 1, year 0 the current year, a year below 100 gets 1900 added.  A month
// above 12 or a day the month does not have is refused.
DateError date_to_stored(std::string_view display, int current_year, std::string* stored);

// YYYYMMDD to MM + separator + DD + separator + YYYY; "" for a blank date.
std::string stored_to_display(std::string_view stored, char separator);

struct PackResult {
    DateError error = DateError::none;
    int field = 0;  // the field that was refused
    bool ok() const { return error == DateError::none; }
};

// The stored letter of a logical value typed as `typed`: T, F, Y or N in upper case, else ?.
std::string stored_logical(char typed);

// One field's stored form (the value right-trimmed, then by type).
DateError pack_field(const FieldDef& field, std::string_view value, int current_year,
                     std::string* stored);

// The record image of values[1..field count].  Missing values count as empty.  On a refused
// date nothing is written to *image and the result names the field.
PackResult pack_record(const DatabaseState& database, std::span<const std::string> values,
                       int current_year, std::string* image);

}  // namespace qb::db
