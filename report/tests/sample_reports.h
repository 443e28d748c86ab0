// Report definition texts written by hand for the tests, and the database fields they use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expr/tests/field_defs.h"
#include "print/calculated_fields.h"
#include "records/database_state.h"

namespace qb::report::testing {

using expr::testing::make_field;

// NAME C 10, CITY C 8, AMOUNT N 8.2.
inline std::vector<FieldDef> sample_fields() {
    return {make_field("NAME", 'C', 10, 0), make_field("CITY", 'C', 8, 0),
            make_field("AMOUNT", 'N', 8, 2)};
}

// The extended field list of a database with these fields.
inline printing::FieldList field_list(const std::vector<FieldDef>& fields) {
    DatabaseState database;
    database.field_count = static_cast<std::uint16_t>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) database.fields[i + 1] = fields[i];
    return printing::FieldList(database);
}

// Line ends become CR LF, as the designer writes them.
inline std::string with_crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Sales grouped by city: a page header, a group header and footer with a count and a total, a
// detail line, a calculated field (AMOUNT*2) and a report summary.
inline std::string sample_report() {
    return with_crlf(
        "Sales by city\n"
        "0,0,0\n"
        "1,1,2\n"
        "0,0,0\n"
        "3,1,2\n"
        "0,0,0\n"
        "0,0,0\n"
        "5,1,2\n"
        "0,0,0\n"
        "0,0,0\n"
        "7,1,2\n"
        "0,0,0\n"
        "9,1,2\n"
        "10\n"
        "PAGE HEADER\n"
        "Sales  !P\n"
        "GROUP\n"
        "City:\n"
        "DETAIL\n"
        "  Name        Amount   Double\n"
        "FOOTER\n"
        "  Count   Total\n"
        "SUMMARY\n"
        "Grand total\n"
        "1\n"
        "designer note\n"
        "DOUBLE\n"
        "78,10,2\n"
        "9\n"
        "245,78,0,3,243,0,0,0,130\n"
        "designer note\n"
        "5\n"
        "2,4,7,8,8,0,0,4\n"
        "\n"
        "V1\n"
        "CITY\n"
        "1,6,3,10,10,0,0,7\n"
        "C\n"
        "VG\n"
        "NAME\n"
        "3,6,13,8,8,2,2,7\n"
        ",\n"
        "V \n"
        "AMOUNT\n"
        "4,6,22,10,10,2,2,7\n"
        "\n"
        "V\n"
        "DOUBLE\n"
        "3,8,10,10,10,2,2,10\n"
        "\n"
        "T1\n"
        "AMOUNT\n"
        "1\n"
        "2,0,0,1\n"
        "80,1,1,3\n");
}

}  // namespace qb::report::testing
