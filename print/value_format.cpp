/*
 * Turns field values into printable text. The report and label entry points branch on the field
 * type: numbers are parsed to a double, given a picture and built as digits or words; dates are
 * cut into parts and rearranged; other types are cased and fitted to the width. The two differ in
 * how they read a number's picture and in their handling of blank values and zeros. Overloads
 * without tables use session_tables, which is filled on its first call and shared from then on.
 */
#include "print/value_format.h"

#include <cmath>
#include <optional>

#include "expr/number_text.h"
#include "platform/session.h"

namespace qb::printing {
namespace {

bool all_blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Text with no leading number counts as 0, which the zero test and the date layout choice also
// rely on.
double numeric_value(std::string_view text) {
    std::optional<double> value = expr::leading_number(text);
    return value ? *value : 0;
}

// Only ASCII letters change, whatever the locale, so accented bytes pass through.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Cuts or pads on the right; a negative width gives empty text.
std::string fitted(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width < 0 ? 0 : width), ' ');
    return text;
}

// Text at or over the width comes back whole. The signed comparison also keeps a negative width
// from reaching the unsigned subtraction.
std::string right_justified(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

enum class Picture { plain, thousands, currency, words, words_with_currency };

// Only the start of the format decides, so "b," is plain. X$ must be tested before X, which would
// match it too.
Picture picture_of(std::string_view format) {
    if (format.starts_with("X$")) return Picture::words_with_currency;
    if (format.starts_with("X")) return Picture::words;
    if (format.starts_with("$")) return Picture::currency;
    if (format.starts_with(",")) return Picture::thousands;
    return Picture::plain;
}

Picture exact_picture_of(std::string_view format) {
    if (format == "X$") return Picture::words_with_currency;
    if (format == "X") return Picture::words;
    if (format == "$") return Picture::currency;
    if (format == ",") return Picture::thousands;
    return Picture::plain;
}

// A separator goes in where the number of digits left is a multiple of three: 1234567 breaks with
// 6 and 3 left. The i > 0 test keeps 123456 from starting with one. Pass digits only, without sign
// or decimals.
std::string with_separators(std::string_view digits, char separator) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The number text of a picture: rounded half away from zero, separators, sign, currency symbol,
// then right-justified in the width (asterisks when it does not fit).
std::string number_text(double v, const ValueSpec& spec, Picture picture,
                        const FormatTables& tables) {
    int decimals = spec.decimals < 0 ? 0 : (spec.decimals > 15 ? 15 : spec.decimals);
    // Rounding the absolute value makes halves move away from zero: -2.5 with no decimals becomes
    // 3, and the sign returns later as -3.
    std::string rounded = expr::rounding_text(std::fabs(v), decimals);
    std::size_t point = rounded.find('.');
    std::string whole = rounded.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : rounded.substr(point + 1);
    // Guarantees a digit before the decimal point, so a half prints as 0.50.
    if (whole.empty()) whole = "0";
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    char decimal_point = tables.decimal_comma ? ',' : '.';
    char separator = tables.decimal_comma ? '.' : ',';
    if (picture == Picture::thousands || picture == Picture::currency) {
        whole = with_separators(whole, separator);
    }
    std::string text = whole;
    if (decimals > 0) text += decimal_point + fraction;
    // The sign follows the unrounded value, so -0.004 gives -0.00. The currency symbol is added
    // afterwards and stands before the minus, as in $-1,234.50.
    if (v < 0) text = "-" + text;
    if (picture == Picture::currency) text = tables.currency_symbol + text;
    // The complete text must fit. Separators and symbol are not dropped to make room.
    if (static_cast<int>(text.size()) > spec.total_width) {
        return std::string(static_cast<std::size_t>(spec.total_width < 0 ? 0 : spec.total_width),
                           '*');
    }
    return right_justified(text, spec.total_width);
}

// Shared by both formatters, which pass in the picture they chose. The words pictures return
// before any width is applied, so their text may be longer than the field.
std::string formatted_number(std::string_view value, const ValueSpec& spec, Picture picture,
                             const FormatTables& tables) {
    double v = numeric_value(value);
    if (picture == Picture::words || picture == Picture::words_with_currency) {
        return amount_in_words(v, picture == Picture::words_with_currency, tables);
    }
    return number_text(v, spec, picture, tables);
}

std::string two_digits(int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string to_lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

// The first character of the format is the code, in either case; what follows it is ignored. These
// codes are separate from number pictures: X here means lower case with a capital first letter.
std::string cased_text(std::string_view value, std::string_view format) {
    char code = format.empty() ? ' ' : upper(format[0]);
    std::string text(value);
    switch (code) {
        case 'C':
            for (char& c : text) c = upper(c);
            break;
        case 'F':
            if (!text.empty()) text[0] = upper(text[0]);
            break;
        case 'W':
            text = capitalise_words(text);
            break;
        case 'L':
            text = to_lower_text(text);
            break;
        case 'X':
            text = to_lower_text(text);
            if (!text.empty()) text[0] = upper(text[0]);
            break;
        case 'Z':
            text = capitalise_words(to_lower_text(text));
            break;
        default:
            break;
    }
    return text;
}

std::string text_value(std::string_view value, const ValueSpec& spec) {
    std::string text = cased_text(value, spec.format);
    std::size_t zero = text.find('\0');
    // Cut before fitting, so that bytes after a zero never print and the blanks are added from the
    // cut onwards.
    if (zero != std::string::npos) text.resize(zero);
    return fitted(std::move(text), spec.total_width);
}

// An empty or non-numeric format gives layout 0. A number outside 0 to 9 gives -1, which
// date_in_layout answers with the unchanged text.
int date_layout_of(std::string_view format) {
    double n = numeric_value(format);
    return n >= 0 && n <= 9 ? static_cast<int>(n) : -1;
}

// Groups of three digits in words: "two hundred thirty four".
std::string group_words(int group, const FormatTables& tables) {
    std::string words;
    int hundreds = group / 100, rest = group % 100;
    if (hundreds > 0) words = tables.unit_words[hundreds] + " " + tables.scale_words[0];
    // Numbers below 20 have a word of their own. For 34 the tens word is added and 4 is left for
    // the unit word; for 30 nothing is left, so no "zero" follows.
    if (rest >= 20) {
        words += " " + tables.tens_words[rest / 10];
        rest %= 10;
    }
    if (rest > 0) words += " " + tables.unit_words[rest];
    // Without hundreds the words begin with a blank, as in " thirty four", which is removed here.
    // Group 0 gives empty text.
    std::size_t first = words.find_first_not_of(' ');
    return first == std::string::npos ? "" : words.substr(first);
}

}  // namespace

const FormatTables& session_tables() {
    // The tables are set before the programs start and never change during one: read them once.
    static FormatTables tables;
    static bool read = false;
    if (read) return tables;
    read = true;
    const SessionRecord& s = platform::session();
    const ReadOnlyTables& t = s.tables;
    // An empty field has no first character to take, so the slash stands in.
    tables.date_separator = s.date_separator_field.empty() ? '/' : s.date_separator_field.view()[0];
    tables.decimal_comma = t.decimal_comma != 0;
    tables.currency_symbol = t.currency_symbol.str();
    tables.currency_name = t.currency_name.str();
    for (int i = 1; i <= 12; ++i) tables.month_names[i] = t.month_names[i].str();
    for (int i = 0; i < 20; ++i) tables.unit_words[i] = t.unit_words[i].str();
    for (int i = 0; i < 10; ++i) tables.tens_words[i] = t.tens_words[i].str();
    for (int i = 0; i < 4; ++i) tables.scale_words[i] = t.scale_words[i].str();
    return tables;
}

char fill_character(std::string_view format) {
    if (format.find('*') != std::string_view::npos) return '*';
    if (format.find('-') != std::string_view::npos) return '-';
    return ' ';
}

// The starting letter is raised and the rest left alone. In o'neil-smith the apostrophe continues
// the word, so n stays small, while the hyphen starts a new one and gives O'neil-Smith. Digits
// continue a word too, which keeps 3rd as it is.
std::string capitalise_words(std::string_view text) {
    std::string out(text);
    bool word_start = true;
    for (char& c : out) {
        // Where char is signed, bytes above 127 would be negative and count as word breaks; the
        // unsigned code keeps them inside the word.
        unsigned char code = static_cast<unsigned char>(c);
        bool word_character = code > 64 || c == '\'' || (c >= '0' && c <= '9');
        if (word_start && c >= 'a' && c <= 'z') c = upper(c);
        word_start = !word_character;
    }
    return out;
}

std::string date_in_layout(std::string_view yyyymmdd, int layout, const FormatTables& tables) {
    if (layout < 0 || layout > 9) return std::string(yyyymmdd);
    // The substr calls below need eight characters; shorter text is returned as it came.
    if (yyyymmdd.size() < 8 || all_blank(yyyymmdd)) return std::string(yyyymmdd);
    std::string year(yyyymmdd.substr(0, 4)), mm(yyyymmdd.substr(4, 2)), dd(yyyymmdd.substr(6, 2));
    int month = static_cast<int>(numeric_value(mm));
    int day = static_cast<int>(numeric_value(dd));
    // A month outside 1 to 12 gets an empty name, which keeps the table index in range; the
    // numeric layouts still print its digits.
    std::string month_name = month >= 1 && month <= 12 ? tables.month_names[month] : "";
    // Going through the number drops the leading zero: 05 becomes 5 in the layouts with a month
    // name, except 9, which uses dd.
    std::string d = std::to_string(day);
    std::string sep(1, tables.date_separator);
    std::string yy = year.substr(2, 2);
    switch (layout) {
        case 2:
            return dd + sep + mm + sep + year;
        case 3:
            return d + " " + month_name + " " + year;
        case 4:
            return month_name + " " + d + ", " + year;
        case 5:
            return mm + sep + yy;
        case 6:
            return mm + sep + dd + sep + yy;
        case 7:
            return dd + sep + mm + sep + yy;
        case 8: {
            const char* suffix = "th";
            if (day < 11 || day > 13) {
                if (day % 10 == 1) suffix = "st";
                if (day % 10 == 2) suffix = "nd";
                if (day % 10 == 3) suffix = "rd";
            }
            return month_name + " " + d + suffix + ", " + year;
        }
        case 9:
            return dd + sep + month_name.substr(0, 3) + sep + year;
        // Layouts 0 and 1 share this month-first form.
        default:
            return mm + sep + dd + sep + year;
    }
}

std::string amount_in_words(double value, bool with_currency_name, const FormatTables& tables) {
    std::string sign = value < 0 ? "-" : "";
    double amount = std::fabs(value);
    // Whole and cents from the amount rounded to cents, so 1.999 reads "Two and 00/100".
    double all_cents = std::floor(amount * 100 + 0.5);
    // Tested before the cast because a double beyond the range of long long cannot be converted.
    // The negated comparison also catches NaN, for which every ordering comparison is false.
    if (!(all_cents < 1e15)) return " *****";
    auto total = static_cast<long long>(all_cents);
    long long whole = total / 100;
    int cents = static_cast<int>(total % 100);
    if (whole > 999999999999LL) return " *****";
    std::string cents_text = " and " + two_digits(cents) + "/100";
    if (with_currency_name) cents_text += " " + tables.currency_name;
    std::string words;
    // The loop skips empty groups and would leave zero without a word.
    if (whole == 0) {
        words = tables.unit_words[0];
    } else {
        // Takes groups of three digits from billions down to units. For 1234, k = 1 gives "one
        // thousand" and k = 0 gives "two hundred thirty four". The limit of twelve digits above
        // matches the four groups and the last scale word.
        for (int k = 3; k >= 0; --k) {
            long long scale = 1;
            for (int i = 0; i < k; ++i) scale *= 1000;
            int group = static_cast<int>(whole / scale % 1000);
            if (group == 0)
                continue;  // an empty group says nothing: 1,000,005 is "one million five"
            std::string part = group_words(group, tables);
            if (k > 0) part += " " + tables.scale_words[k];
            if (!words.empty()) words += " ";
            words += part;
        }
    }
    // The capital is set before the sign is joined on, so -19 starts "-Nineteen".
    if (!words.empty()) words[0] = upper(words[0]);
    return sign + words + cents_text;
}

std::string format_value(std::string_view value, const ValueSpec& spec,
                         const FormatTables& tables) {
    // Comes before the type is looked at, so a blank value keeps its own length instead of being
    // padded to the width.
    if (all_blank(value)) return std::string(value);
    std::string result;
    if (spec.type == 'N') {
        result = formatted_number(value, spec, picture_of(spec.format), tables);
        bool blank_when_zero = spec.format.find_first_of("Bb") != std::string_view::npos;
        // Zero is judged on the unrounded value: 0.004 with two decimals still prints 0.00. The
        // blanks take the length of the formatted text, so columns stay aligned.
        if (blank_when_zero && numeric_value(value) == 0) result.assign(result.size(), ' ');
        return result;
    }
    if (spec.type == 'D') return date_in_layout(value, date_layout_of(spec.format), tables);
    return text_value(value, spec);
}

std::string format_value(std::string_view value, const ValueSpec& spec) {
    return format_value(value, spec, session_tables());
}

// There is no blank check, so an empty number is formatted as zero and empty text is padded to the
// width. The exact picture match makes ",B" a plain number.
std::string format_label_value(std::string_view value, const ValueSpec& spec,
                               const FormatTables& tables) {
    if (spec.type == 'N')
        return formatted_number(value, spec, exact_picture_of(spec.format), tables);
    if (spec.type == 'D') return date_in_layout(value, date_layout_of(spec.format), tables);
    return text_value(value, spec);
}

std::string format_label_value(std::string_view value, const ValueSpec& spec) {
    return format_label_value(value, spec, session_tables());
}

}  // namespace qb::printing
