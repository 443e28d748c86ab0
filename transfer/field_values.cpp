/*
 * Turns stored field bytes into plain text and back, and works out the fields of a new data file
 * from columns of text. outside_text and stored_value are the two directions; the second accepts
 * more spellings than the first produces and reports through Fit what was changed or refused. For
 * a new file, ColumnTypes must be fed the texts through add before field is asked for a type,
 * field_names_for makes the names, and fit_record_length shortens a record that is too long.
 * Letters and digits are judged as ASCII bytes, whatever the locale.
 */
#include "transfer/field_values.h"

#include <algorithm>
#include <set>

#include "db/record_image.h"
#include "engine/dbf_format.h"

namespace qb::transfer {
namespace {

constexpr std::size_t kMaxCharWidth = 254;
constexpr std::size_t kMaxNumberWidth = 19;
constexpr std::size_t kMaxNameLength = 10;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Also turns away the -1 of digits_at. The month is checked before it indexes kDays; February 29
// passes for 2024, since 28 + 1 days are allowed, but not for 2023.
bool valid_date(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0);
}

// Digits at text[at, at + count) as a number; -1 when they are not all digits.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    // Callers ask for at most 8 digits, so value stays within an int.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!is_digit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// YYYY-MM-DD, YYYYMMDD or MM/DD/YYYY to YYYYMMDD; false when it is none of them.
bool read_date(std::string_view text, std::string* stored) {
    // Text of no known form leaves these at -1, which valid_date refuses. 1/2/2024 has 8
    // characters and so is tried as YYYYMMDD; its slash makes digits_at return -1, and it is
    // refused too.
    int year = -1, month = -1, day = -1;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = digits_at(text, 0, 4);
        month = digits_at(text, 5, 2);
        day = digits_at(text, 8, 2);
    } else if (text.size() == 8) {
        year = digits_at(text, 0, 4);
        month = digits_at(text, 4, 2);
        day = digits_at(text, 6, 2);
    } else if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        month = digits_at(text, 0, 2);
        day = digits_at(text, 3, 2);
        year = digits_at(text, 6, 4);
    }
    if (!valid_date(year, month, day)) return false;
    char buffer[9];
    buffer[0] = static_cast<char>('0' + year / 1000);
    buffer[1] = static_cast<char>('0' + year / 100 % 10);
    buffer[2] = static_cast<char>('0' + year / 10 % 10);
    buffer[3] = static_cast<char>('0' + year % 10);
    buffer[4] = static_cast<char>('0' + month / 10);
    buffer[5] = static_cast<char>('0' + month % 10);
    buffer[6] = static_cast<char>('0' + day / 10);
    buffer[7] = static_cast<char>('0' + day % 10);
    stored->assign(buffer, 8);
    return true;
}

// A number as other programs write one: sign, digits, point, digits, exponent.  *decimals: the
// digits after the point.
bool read_number(std::string_view text, int* decimals) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    std::size_t whole = 0, fraction = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++whole;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) ++at, ++fraction;
    }
    // One digit on either side of the point is enough: .5 and 5. pass, a lone point does not.
    if (whole + fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        std::size_t exponent = 0;
        while (at < text.size() && is_digit(text[at])) ++at, ++exponent;
        if (exponent == 0) return false;
    }
    *decimals = static_cast<int>(fraction);
    return at == text.size();
}

// A number exactly as a numeric field gives it back: -?digits[.digits], no leading zeros.
bool plain_number(std::string_view text, int* decimals) {
    // Stricter than read_number because the text must come back unchanged: 0.50 passes; 007, +5,
    // .5 and 5. do not, so such columns stay text.
    std::size_t at = text.substr(0, 1) == "-" ? 1 : 0;
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    const std::size_t whole = at - start;
    if (whole == 0 || (whole > 1 && text[start] == '0')) return false;
    *decimals = 0;
    if (at < text.size() && text[at] == '.') {
        const std::size_t point = ++at;
        while (at < text.size() && is_digit(text[at])) ++at;
        if (at == point) return false;
        *decimals = static_cast<int>(at - point);
    }
    return at == text.size() && text != "-0";
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string outside_text(const engine::DbfField& field, std::string_view stored) {
    switch (field.type) {
        case 'N':
            return std::string(trimmed(stored));
        case 'D': {
            const std::string_view date = trimmed(stored);
            if (date.size() == 8 && digits_at(date, 0, 8) >= 0)
                return std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
                       std::string(date.substr(6, 2));
            return std::string(date);
        }
        case 'L': {
            // Y and N come out as T and F; an empty view counts as blank.
            const char c = stored.empty() ? ' ' : upper(stored[0]);
            if (c == 'T' || c == 'Y') return "T";
            if (c == 'F' || c == 'N') return "F";
            return "";
        }
        default: {
            const std::size_t last = stored.find_last_not_of(' ');
            return last == std::string_view::npos ? std::string()
                                                  : std::string(stored.substr(0, last + 1));
        }
    }
}

std::string_view fit_text(Fit fit) {
    switch (fit) {
        case Fit::fits:
            return "fits";
        case Fit::cut:
            return "cut";
        case Fit::rounded:
            return "rounded";
        case Fit::too_wide:
            return "too wide";
        case Fit::not_number:
            return "not a number";
        case Fit::not_date:
            return "not a date";
        case Fit::not_logical:
            return "not T/F";
    }
    return "";
}

// The N, D and L cases fill the field with blanks before judging the text, so a refused value
// leaves a blank field of full width, not an old or partial one.
Fit stored_value(const engine::DbfField& field, std::string_view text, std::size_t memo_limit,
                 std::string* stored) {
    const std::size_t width = field.width;
    switch (field.type) {
        case 'M':
            stored->assign(text.substr(0, memo_limit));
            return text.size() > memo_limit ? Fit::cut : Fit::fits;
        case 'N': {
            const std::string_view value = trimmed(text);
            stored->assign(width, ' ');
            if (value.empty()) return Fit::fits;
            int decimals = 0;
            if (!read_number(value, &decimals)) return Fit::not_number;
            std::string number = db::pack_number(value, field.width, field.decimals);
            // An asterisk in the packed number is taken as the sign that it did not fit; the
            // blanks set above then stay.
            if (number.find('*') != std::string::npos) return Fit::too_wide;
            *stored = std::move(number);
            return decimals > field.decimals ? Fit::rounded : Fit::fits;
        }
        case 'D': {
            const std::string_view value = trimmed(text);
            stored->assign(width, ' ');
            if (value.empty()) return Fit::fits;
            std::string date;
            if (!read_date(value, &date)) return Fit::not_date;
            date.resize(width, ' ');
            *stored = std::move(date);
            return Fit::fits;
        }
        case 'L': {
            std::string value;
            for (char c : trimmed(text)) value.push_back(upper(c));
            stored->assign(width, ' ');
            if (value.empty()) return Fit::fits;
            char letter = 0;
            // Y and N are stored as themselves, not as T and F. The letter goes into the first
            // byte, the rest stays blank.
            if (value == "T" || value == "TRUE" || value == "1") letter = 'T';
            if (value == "F" || value == "FALSE" || value == "0") letter = 'F';
            if (value == "Y" || value == "YES") letter = 'Y';
            if (value == "N" || value == "NO") letter = 'N';
            if (letter == 0) return Fit::not_logical;
            (*stored)[0] = letter;
            return Fit::fits;
        }
        default:
            stored->assign(text.substr(0, width));
            stored->resize(width, ' ');
            return text.size() > width ? Fit::cut : Fit::fits;
    }
}

// Gives one name per column in the same order. Unit price (EUR) becomes UNIT_PRICE_EUR, is cut to
// UNIT_PRICE, and a second such column gets UNIT_PRIC2.
std::vector<std::string> field_names_for(const std::vector<std::string>& columns) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string name;
        for (char c : columns[i]) {
            c = upper(c);
            const bool plain = (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_';
            if (plain) {
                name.push_back(c);
            } else if (!name.empty() && name.back() != '_') {
                // A run of other characters gives one underscore, and none at the start.
                name.push_back('_');
            }
        }
        while (!name.empty() && name.back() == '_') name.pop_back();
        // A name must start with a letter: 2024 becomes F2024, and a column without usable
        // characters F. This precedes the cut, so the added letter counts toward the 10.
        if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) name = "F" + name;
        name.resize(std::min(name.size(), kMaxNameLength));
        std::string unique = name;
        for (int n = 2; taken.count(unique) != 0; ++n) {
            const std::string suffix = std::to_string(n);
            // The suffix replaces the tail instead of lengthening the name: a tenth UNIT_PRICE
            // becomes UNIT_PRI10.
            unique = name.substr(0, kMaxNameLength - suffix.size()) + suffix;
        }
        taken.insert(unique);
        names.push_back(unique);
    }
    return names;
}

// Column numbers passed to add and field must be below this count; neither checks them.
ColumnTypes::ColumnTypes(std::size_t columns) : columns_(columns) {}

// The number and date flags only ever go from true to false: one value that does not fit settles
// it, whatever comes later. An empty text leaves them alone.
void ColumnTypes::add(std::size_t column, std::string_view text) {
    Column& c = columns_[column];
    c.longest = std::max(c.longest, text.size());
    if (text.empty()) return;
    c.any = true;
    if (c.number) {
        int decimals = 0;
        // decimals is -1 until the first number sets it. 1.50 then 2.5 ends the number type: a
        // field has one count of decimals and would give back 2.50.
        if (!plain_number(text, &decimals) || text.size() > kMaxNumberWidth ||
            (c.decimals >= 0 && decimals != c.decimals)) {
            c.number = false;
        } else {
            c.decimals = decimals;
        }
    }
    if (c.date) {
        std::string stored;
        // read_date knows other forms, but YYYY-MM-DD is the one outside_text writes back, so only
        // that keeps the column a date. The length test guards text[4].
        c.date = text.size() == 10 && text[4] == '-' && read_date(text, &stored);
    }
}

// Settles only type, width and decimals; the name is left to the caller. A column with no values
// at all has any false and becomes C of width 1.
engine::DbfField ColumnTypes::field(std::size_t column) const {
    const Column& c = columns_[column];
    engine::DbfField field;
    if (c.any && c.number) {
        field.type = 'N';
        // longest is at most 19 here, and includes sign and point: -12.50 needs width 6.
        field.width = static_cast<std::uint8_t>(std::max<std::size_t>(c.longest, 1));
        field.decimals = static_cast<std::uint8_t>(c.decimals);
    } else if (c.any && c.date) {
        field.type = 'D';
        field.width = 8;
    } else if (c.longest > kMaxCharWidth) {
        field.type = 'M';
        field.width = 10;
    } else {
        field.type = 'C';
        field.width = static_cast<std::uint8_t>(std::max<std::size_t>(c.longest, 1));
    }
    return field;
}

bool fit_record_length(std::vector<engine::DbfField>* fields) {
    if (fields->empty() || fields->size() > engine::dbf::kMaxFields) return false;
    auto length = [&] {
        // The 1 is the deletion mark at the start of each dBASE record.
        std::size_t total = 1;
        for (const engine::DbfField& f : *fields) total += f.width;
        return total;
    };
    // Each pass turns the widest C field into an M field of 10 bytes, so one of 254 saves 244, and
    // the length is measured anew.
    while (length() > engine::dbf::kMaxRecordLength) {
        auto widest = std::max_element(fields->begin(), fields->end(),
                                       [](const engine::DbfField& a, const engine::DbfField& b) {
                                           return (a.type == 'C' ? a.width : 0) <
                                                  (b.type == 'C' ? b.width : 0);
                                       });
        // No C field left, or none wider than the 10 bytes an M field takes: nothing more to gain.
        // Fields changed in earlier passes stay changed.
        if (widest->type != 'C' || widest->width <= 10) return false;
        widest->type = 'M';
        widest->width = 10;
    }
    return true;
}

}  // namespace qb::transfer
