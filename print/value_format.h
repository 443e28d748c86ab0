// Printable text of field values: numbers with decimals, thousands separators, currency and
// amounts in words; eleven date layouts; case codes for text.  The label program uses a reduced
// variant (format_label_value).  The session's tables (separator, decimal comma, currency, number
// words, month names) come in a FormatTables, so the rules can be used without a session.
#pragma once

#include <string>
#include <string_view>

namespace qb::printing {

struct FormatTables {
    char date_separator = '/';
    bool decimal_comma = false;  // "," before the decimals and "." between thousands
    std::string currency_symbol = "$";
    std::string currency_name = "Dollars";
    std::string month_names[13];  // 1..12
    std::string unit_words[20];   // zero .. nineteen
    std::string tens_words[10];   // 2..9: twenty .. ninety
    std::string scale_words[4];   // hundred, thousand, million, billion
};

// The tables of the running session, once the machine block is attached (asserted in debug
// builds).
const FormatTables& session_tables();

// How a placement wants its value: the field's type (C N D L M), the width it is formatted to,
// its decimals and the format string.
struct ValueSpec {
    char type = 'C';
    int total_width = 0;
    int decimals = 0;
    std::string_view format;
};

// The report formatter.  Empty or all-blank values come back unchanged; "B" anywhere in the
// format blanks zero numbers.
std::string format_value(std::string_view value, const ValueSpec& spec, const FormatTables& tables);
std::string format_value(std::string_view value, const ValueSpec& spec);
// The label formatter: no blank-when-zero, number pictures only when the format is exactly "X",
// "X$", "$" or ",".
std::string format_label_value(std::string_view value, const ValueSpec& spec,
                               const FormatTables& tables);
std::string format_label_value(std::string_view value, const ValueSpec& spec);

// The fill character an alignment pads with: '*' when the format holds "*", else '-' when it
// holds "-", else a blank.
char fill_character(std::string_view format);

// A YYYYMMDD text in date layout 0..9 (other numbers: the text unchanged; a blank date stays
// blank).
std::string date_in_layout(std::string_view yyyymmdd, int layout, const FormatTables& tables);

// An amount in words: "One thousand two hundred thirty four and 50/100" (+ " " + currency name
// with the currency form).
std::string amount_in_words(double value, bool with_currency_name, const FormatTables& tables);

// A letter that starts a word becomes a capital; a word starts at the beginning and after any
// character of code 64 or less other than the apostrophe and the digits.
std::string capitalise_words(std::string_view text);

}  // namespace qb::printing
