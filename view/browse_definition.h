// Browse definitions: the columns of the BROWSE table and the name.BRW file that keeps them.
//
// name.BRW is a text file of lines ended by CR LF:
//   1       a description (we write "Default Browse definition")
//   2       the number of columns n (1..130)
//   3..n+2  four numbers separated by blanks: start position, field number (1..fields, -1 the
//           record number, -2 the deleted mark), full width (1..255), window width (1..78)
// A file that does not read that way is damaged: the caller treats it as missing.  Field numbers
// beyond the fields are kept (the table passes over such a column); start positions are taken
// as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"

namespace qb::view {

inline constexpr int kMaxBrowseColumns = 130;
inline constexpr int kRecordNumberColumn = -1;
inline constexpr int kMarkedColumn = -2;
inline constexpr int kMaxWindowWidth = 78;
inline constexpr int kMaxFullWidth = 255;

struct BrowseColumn {
    int start = 1;  // 1-based table column before horizontal scrolling
    int field = 0;
    int full = 1;
    int window = 1;
    bool operator==(const BrowseColumn&) const = default;
};

struct BrowseDefinition {
    std::vector<BrowseColumn> columns;
    bool operator==(const BrowseDefinition&) const = default;
};

struct BrowseReading {
    BrowseDefinition definition;
    bool damaged = false;
};

BrowseReading read_browse(std::string_view text);
std::string write_browse(const BrowseDefinition& definition);

// The full width of a field's column: its width, 10 for a date.
int column_width(const FieldDef& field);

// The Marked column, then every field that is not a memo field (fields: 1-based).
BrowseDefinition default_browse(const std::vector<FieldDef>& fields);

// Start positions anew, left to right, each 2 after the previous column's window.
void lay_out(BrowseDefinition* definition);

// Screen lines per table row: the largest full width / window width, rounded up (at least 1).
int lines_per_row(const BrowseDefinition& definition);

// True when the column shows something: a field 1..field_count, the record number or the mark.
bool column_valid(const BrowseColumn& column, int field_count);

}  // namespace qb::view
