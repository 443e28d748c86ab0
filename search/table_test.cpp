/*
 * Decides whether a record satisfies a table of condition rows. The constructor reads each row's
 * value once as text, number and date; met() then combines the results of row_met(), which picks
 * the field or the fields of a class, and field_meets() passes the stored text to text_meets() for
 * a numeric, date or text comparison. Field texts are prepared in one buffer shared by all calls,
 * so one TableTest must not be used from two threads at once. The criteria and the field table are
 * referred to, not copied, and must outlive it.
 */
#include "search/table_test.h"

#include <algorithm>

#include "expr/dates.h"
#include "expr/number_text.h"

namespace qb::search {
namespace {

// Read by letter position: A takes index 1 and Z index 26, so the character at index 0 is not
// used.
constexpr std::string_view kSoundsLikeDigits = "001230120022455012623010202";
constexpr std::size_t kSoundsLikeLength = 10;

// Control characters and zero bytes go as well as blanks. The cast keeps bytes above 127 from
// counting as negative and being cut.
std::string_view trim_right(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

// Into a buffer the test keeps, so that testing a record allocates nothing.
std::string_view prepared(std::string_view stored, std::string* buffer) {
    const std::string_view text = trim_right(stored);
    // resize, then one pass that copies and upper-cases: no assign, no second loop.
    if (buffer->size() < text.size()) buffer->resize(text.size());
    char* out = buffer->data();
    for (const char c : text) *out++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // The buffer may be longer than this text, hence the explicit length. The view holds until the
    // next call with the same buffer.
    return {buffer->data(), text.size()};
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Whether " " + value occurs in " " + text (a word starts with the value), and with `whole` also
// a blank or the end after it: " " + value + " " in " " + text + " ".
bool occurs_at_word_edge(std::string_view text, std::string_view value, bool whole) {
    // A hit inside a word does not end the search: SON in JOHNSON SON is found at 4, rejected, and
    // then accepted at 8.
    for (std::size_t at = text.find(value); at != std::string_view::npos;
         at = text.find(value, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == ' ';
        const std::size_t end = at + value.size();
        const bool ends = end == text.size() || text[end] == ' ';
        if (starts && (!whole || ends)) return true;
    }
    return false;
}

template <typename T>
bool compared(int op, const T& a, const T& b) {
    switch (op) {
        case kEqual:
            return a == b;
        case kGreater:
            return a > b;
        case kLess:
            return a < b;
        case kGreaterEqual:
            return a >= b;
        case kLessEqual:
            return a <= b;
        case kNotEqual:
            return a != b;
        default:
            return false;
    }
}

bool text_operator(int op, std::string_view text, std::string_view value) {
    switch (op) {
        case kSoundsLike:
            return sounds_like(text, value);
        case kAnyOccurrence:
            return contains(text, value);
        case kLeadingOccurrence:
            return occurs_at_word_edge(text, value, false);
        case kWordOccurrence:
            return occurs_at_word_edge(text, value, true);
        case kFirstOccurrence:
            // A text shorter than the value yields a shorter piece, which compares unequal.
            return text.substr(0, value.size()) == value;
        default:
            return compared(op, text, value);
    }
}

}  // namespace

std::string searchable_memo(std::string_view memo) {
    std::string text;
    text.reserve(memo.size());
    for (std::size_t i = 0; i < memo.size(); ++i) {
        const auto byte = static_cast<unsigned char>(memo[i]);
        if (byte == 26) break;
        if (byte == 141) {
            // The loop's own step skips the marker's second byte together with this one, so AB,
            // 141, 10, CD becomes ABCD. A sequence cut off at the end simply ends the loop.
            i += 1;
            continue;
        }
        if (byte == 173) {
            i += 2;
            continue;
        }
        char c = memo[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        text.push_back(c);
    }
    return text;
}

// Expects upper case, since other characters give no digit, though the first character is kept
// whatever it is.
std::string sounds_like_code(std::string_view text, std::size_t n) {
    const std::string first = text.empty() ? std::string() : std::string(1, text[0]);
    if (n == 1) return first + "000";
    std::string digits;
    for (char c : text.substr(0, n)) {
        if (c >= 'A' && c <= 'Z')
            digits.push_back(kSoundsLikeDigits[static_cast<std::size_t>(c - 63) - 1]);
    }
    // The first digit is kept even if it is 0. Later zeros are dropped and a run gives one digit,
    // so 25530 becomes 253.
    std::string kept = digits.substr(0, 1);
    for (std::size_t i = 1; i < digits.size(); ++i) {
        const bool repeated = i + 1 < digits.size() && digits[i] == digits[i + 1];
        if (digits[i] != '0' && !repeated) kept.push_back(digits[i]);
    }
    std::string three = (kept + "000").substr(0, 3);
    if (three == "000") three = "001";
    return first + three;
}

bool sounds_like(std::string_view text, std::string_view value) {
    const std::size_t a = std::min(text.size(), kSoundsLikeLength);
    const std::size_t b = std::min(value.size(), kSoundsLikeLength);
    // Two empty texts would get the same code and match. If just one is empty, n is 0 and the
    // codes differ by the other's first character.
    if (a == 0 && b == 0) return false;
    // Both are cut to the shorter length, so SMITH sounds like SMITHSON.
    const std::size_t n = std::min(a, b);
    return sounds_like_code(text, n) == sounds_like_code(value, n);
}

RowValue prepare_value(std::string_view raw, int current_year) {
    RowValue value;
    value.text = std::string(trim_right(raw));
    value.number = expr::leading_number(value.text).value_or(0);
    value.is_date = expr::text_to_date(value.text, current_year, &value.day);
    return value;
}

bool text_meets(char type, int op, std::string_view text, const RowValue& value) {
    if (type == 'M') return contains(searchable_memo(text), value.text);
    // Relies on the six comparison operators being numbered without a gap from kEqual to
    // kNotEqual.
    if (op >= kEqual && op <= kNotEqual) {
        // A text with no leading number counts as 0 on either side, so a blank numeric field
        // equals 0.
        if (type == 'N') return compared(op, expr::leading_number(text).value_or(0), value.number);
        if (type == 'D') {
            // A value that is no date (month above 12, day above 31) meets no record.
            return value.is_date && compared(op, expr::day_number_from_text(text), value.day);
        }
    }
    return text_operator(op, text, value.text);
}

TableTest::TableTest(const SearchCriteria& criteria, std::span<const FieldDef> fields,
                     int current_year)
    : criteria_(criteria), fields_(fields), rows_(std::clamp(criteria.rows_in_use, 1, kMaxRows)) {
    for (int i = 0; i < rows_; ++i) {
        values_.push_back(
            prepare_value(criteria.rows[static_cast<std::size_t>(i)].value, current_year));
    }
}

bool TableTest::field_meets(int number, int row, const TestedRecord& record) const {
    const FieldDef& field = fields_[static_cast<std::size_t>(number - 1)];
    const RowValue& value = values_[static_cast<std::size_t>(row)];
    if (field.type == 'M') {
        const std::string_view reference = trim_right(record.field_text(number));
        // A memo field with a blank reference meets no condition, not even an empty value, and its
        // memo is not fetched.
        if (reference.find_first_not_of(' ') == std::string_view::npos) return false;
        return contains(searchable_memo(record.memo_text(number)), value.text);
    }
    return text_meets(field.type, criteria_.rows[static_cast<std::size_t>(row)].op,
                      prepared(record.field_text(number), &buffer_), value);
}

bool TableTest::row_met(int row, const TestedRecord& record) const {
    const ConditionRow& condition = criteria_.rows[static_cast<std::size_t>(row)];
    const int count = static_cast<int>(fields_.size());
    if (condition.field >= 1 && condition.field <= count)
        return field_meets(condition.field, row, record);
    const char type = class_type(condition.field);
    if (type == 0) return false;
    // One matching field of the class is enough, so "not equal" on a class is met as soon as any
    // of its fields differs.
    for (int number = 1; number <= count; ++number) {
        if (fields_[static_cast<std::size_t>(number - 1)].type == type &&
            field_meets(number, row, record)) {
            return true;
        }
    }
    return false;
}

bool TableTest::met(const TestedRecord& record) const {
    bool result = row_met(0, record);
    for (int i = 1; i < rows_; ++i) {
        const bool and_before =
            criteria_.rows[static_cast<std::size_t>(i - 1)].connector == kConnectorAnd;
        // Left to right: the result so far is combined with this row; a row that cannot change it
        // is not tested.
        if (and_before ? !result : result) continue;
        result = row_met(i, record);
    }
    return result;
}

}  // namespace qb::search
