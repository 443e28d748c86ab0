// Testing a record against a table of condition rows.  Rows are not turned into a formula: each
// row is tested on its own and the results are combined strictly from left to right by the
// connector of the row before (a AND b OR c is (a AND b) OR c).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/database_state.h"
#include "search/criteria.h"

namespace qb::search {

// The record being tested: its fields' stored texts and, for memo fields, the memo text.
class TestedRecord {
  public:
    virtual ~TestedRecord() = default;
    virtual std::string_view field_text(int number) const = 0;  // as stored, width bytes
    // The memo text the field's reference names (raw bytes, 0x1A or the end ends it).
    virtual std::string memo_text(int number) const = 0;
};

// A row's value read once for the whole run.
struct RowValue {
    std::string text;   // trailing blanks removed
    double number = 0;  // as a number (numeric fields)
    double day = 0;     // as a date by the rules of CTOD (date fields)
    bool is_date = false;
};
RowValue prepare_value(std::string_view value, int current_year);

// The table of a search, its values read once; met() tests one record.
class TableTest {
  public:
    // fields: the field table, field 1 first; current_year completes dates typed without a year.
    TableTest(const SearchCriteria& criteria, std::span<const FieldDef> fields, int current_year);
    bool met(const TestedRecord& record) const;
    bool row_met(int row, const TestedRecord& record) const;

  private:
    bool field_meets(int number, int row, const TestedRecord& record) const;

    const SearchCriteria& criteria_;
    std::span<const FieldDef> fields_;
    std::vector<RowValue> values_;
    int rows_;
    mutable std::string buffer_;  // the field text being tested
};

// The test of one row's operator on one prepared field text (trailing blanks removed, upper case;
// memo texts as read), by the field's type letter.
bool text_meets(char type, int op, std::string_view text, const RowValue& value);

// The four-character sounds-like code of a text's first n characters.
std::string sounds_like_code(std::string_view text, std::size_t n);
bool sounds_like(std::string_view text, std::string_view value);

// A memo text as the search sees it: upper case, soft line breaks (141 and the byte after it) and
// the 173 sequences (173 and the two bytes after it) left out, ended at 0x1A.
std::string searchable_memo(std::string_view memo);

}  // namespace qb::search
