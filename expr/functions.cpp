/*
 * Carries out the built-in functions of the formula language. call_function picks a row of
 * kFunctions by index and runs its body, which reads its arguments from consecutive Value slots
 * and overwrites the first slot with the result; a nonzero return is an evaluation error. The
 * bodies take the number and types of their arguments for granted, so a call must already fit the
 * class letter of its row. Clock, record and database facts come through the CallContext, while
 * the random generator's state is kept here and shared by all calls.
 */
#include "expr/functions.h"

#include <array>
#include <cmath>
#include <random>

#include "expr/dates.h"
#include "expr/formula_errors.h"
#include "expr/function_table.h"
#include "expr/number_text.h"
#include "records/cp437_text.h"

namespace qb::expr {

namespace {

using eval_error::kIllegalArguments;
using eval_error::kOverflow;

// Advanced by each RAND call. The flag below tells a seed of 0 that was set on purpose from no
// seed at all.
std::uint64_t random_state = 0;
bool random_seeded = false;

// Lengths, positions, counts and places: the nearest integer, which must fit 16 bits.
bool whole(const Value& v, int* out) {
    // Halves round away from zero, so 2.5 becomes 3. The range is tested after rounding: 32767.4
    // is accepted and 32767.5 is refused.
    double r = std::round(v.number);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(r >= -32768 && r <= 32767)) return false;
    *out = static_cast<int>(r);
    return true;
}

bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Control characters count as blanks too. The cast keeps codes from 128 up out of the test where
// char is signed and they would be negative.
bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Punctuation found inside numbers, dates and times belongs to the word, so 12/31/2024 or 10:45 is
// one word for WORD. An underscore separates words.
bool is_word_character(char c) {
    return is_lower(c) || is_upper(c) || is_digit(c) || c == '.' || c == ',' || c == ':' ||
           c == '-' || c == '/';
}

// Right-aligned in width characters: blanks on the left.  A text that does not fit keeps its
// rightmost characters (12345 in 3 characters is 345): index keys and definitions written by
// other tools hold exactly that result, so it must not change.
std::string right_aligned(std::string text, std::size_t width) {
    if (text.size() > width) return text.substr(text.size() - width);
    return std::string(width - text.size(), ' ') + text;
}

// Functions that change a text in place leave decimals 0: only STR with places (and IF and
// INVERT, which hand a value on) give a text decimals.

// ---- Text ----------------------------------------------------------------------------------

int fn_asc(Value* a, CallContext&) {
    // Empty text yields 0. The cast keeps codes 128 to 255 positive where char is signed.
    a[0].set_number(a[0].length ? static_cast<unsigned char>(a[0].text[0]) : 0);
    return 0;
}

int fn_at(Value* a, CallContext&) {
    // Looks for the first argument inside the second and counts from 1: "B" in "ABC" gives 2, and
    // no match gives 0. An empty first argument is found at once and gives 1.
    std::size_t at = a[1].view().find(a[0].view());
    a[0].set_number(at == std::string_view::npos ? 0 : static_cast<double>(at + 1));
    return 0;
}

int fn_len(Value* a, CallContext&) {
    a[0].set_number(a[0].length);
    return 0;
}

int fn_lower(Value* a, CallContext&) {
    a[0].decimals = 0;
    for (int i = 0; i < a[0].length; ++i) a[0].text[i] = lower(a[0].text[i]);
    return 0;
}

int fn_upper(Value* a, CallContext&) {
    a[0].decimals = 0;
    for (int i = 0; i < a[0].length; ++i) a[0].text[i] = upper(a[0].text[i]);
    return 0;
}

int fn_space(Value* a, CallContext&) {
    int n;
    if (!whole(a[0], &n)) return kIllegalArguments;
    // Counts out of range are limited rather than refused: -5 gives empty text, and a count that
    // is too large gives the longest text allowed.
    n = std::clamp(n, 0, static_cast<int>(kMaxText));
    a[0].set_text(std::string(static_cast<std::size_t>(n), ' '));
    return 0;
}

// Only the length shrinks; the characters behind it stay in the buffer, so later code must go by
// length.
int fn_trim(Value* a, CallContext&) {
    a[0].decimals = 0;
    while (a[0].length > 0 && is_blank(a[0].text[a[0].length - 1])) --a[0].length;
    return 0;
}

int fn_ltrim(Value* a, CallContext&) {
    std::string_view t = a[0].view();
    std::size_t skip = 0;
    while (skip < t.size() && is_blank(t[skip])) ++skip;
    // The view still points into a[0], so this relies on set_text coping with a source that
    // overlaps its own buffer. SUBSTR, RIGHT and WORD do the same.
    a[0].set_text(t.substr(skip));
    return 0;
}

int fn_val(Value* a, CallContext&) {
    std::optional<double> n = leading_number(a[0].view());
    if (!n) return kOverflow;
    a[0].set_number(*n);
    return 0;
}

int fn_chr(Value* a, CallContext&) {
    int code;
    if (!whole(a[0], &code)) return kIllegalArguments;
    // A code outside 0 to 255 gives a zero byte, so the result is one character long in either
    // case.
    char c = code < 0 || code > 255 ? '\0' : static_cast<char>(code);
    a[0].set_text(std::string_view(&c, 1));
    return 0;
}

// Start counts from 1 and must have been checked by the caller, since 0 would wrap around in the
// unsigned conversion. Start 2 and count 3 on "ABCDE" give offset 1 and "BCD". A start past the
// end gives empty text, and the test for it keeps substr from throwing; a count beyond the end is
// cut by substr itself.
int substring(Value* a, int start, int count) {
    std::string_view t = a[0].view();
    std::size_t from = static_cast<std::size_t>(start - 1);
    a[0].set_text(from >= t.size() ? std::string_view() : t.substr(from, count));
    return 0;
}

int fn_substr(Value* a, CallContext&) {
    int start;
    if (!whole(a[1], &start) || start < 1 || start > 254) return kIllegalArguments;
    // No text is longer than 254 characters, so this count means everything from start onwards.
    return substring(a, start, 254);
}

int fn_substr_length(Value* a, CallContext&) {
    int start, count;
    // The order of the tests matters: start has no value until whole succeeds, and the short
    // circuit keeps it from being read before that.
    if (!whole(a[1], &start) || start < 1 || start > 254) return kIllegalArguments;
    if (!whole(a[2], &count) || count < 0 || count > 254) return kIllegalArguments;
    return substring(a, start, count);
}

int fn_left(Value* a, CallContext&) {
    int n;
    if (!whole(a[1], &n)) return kIllegalArguments;
    a[0].decimals = 0;
    // Keeps the first n characters by shortening the length. A negative n gives empty text, and an
    // n beyond the length leaves the text as it is.
    a[0].length = static_cast<std::uint8_t>(std::clamp(n, 0, static_cast<int>(a[0].length)));
    return 0;
}

int fn_right(Value* a, CallContext&) {
    int n;
    if (!whole(a[1], &n)) return kIllegalArguments;
    std::string_view t = a[0].view();
    // Limiting keep to the text's size stops the subtraction below from wrapping. On "ABCDE", n =
    // 2 takes the text from offset 3, "DE".
    std::size_t keep = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(t.size())));
    a[0].set_text(t.substr(t.size() - keep));
    return 0;
}

int fn_replicate(Value* a, CallContext&) {
    int n;
    // A result that would be too long is refused, not cut: 100 characters three times make 300 and
    // fail. Empty text passes with any count that is not negative.
    if (!whole(a[1], &n) || n < 0 || static_cast<long>(a[0].length) * n > 254)
        return kIllegalArguments;
    // Collected in a separate string because a[0] is the source of each repetition and must stay
    // intact until the loop ends.
    std::string out;
    for (int i = 0; i < n; ++i) out += a[0].view();
    a[0].set_text(out);
    return 0;
}

int fn_stuff(Value* a, CallContext&) {
    int start, count;
    if (!whole(a[1], &start) || start < 1) return kIllegalArguments;
    if (!whole(a[2], &count) || count < 0 || count > 254) return kIllegalArguments;
    std::string_view t = a[0].view();
    // With nothing to replace, the result is the fourth argument, whatever the start and count
    // are.
    if (t.empty()) {
        a[0].set_text(a[3].view());
        return 0;
    }
    // A start past the end moves to the last character and deletes nothing, so the new text lands
    // in front of that character: "ABC" with start 9 and "X" becomes "ABXC".
    if (static_cast<std::size_t>(start) > t.size()) {
        start = static_cast<int>(t.size());
        count = 0;
    }
    std::size_t head = static_cast<std::size_t>(start - 1);
    // Head is the number of characters kept in front, and tail is the offset where the kept rest
    // begins. For "ABCDE" with start 2, count 3 and "X" they are 1 and 4, giving "AXE". A count
    // that reaches past the end is limited to the text.
    std::size_t tail = std::min(t.size(), head + static_cast<std::size_t>(count));
    std::string out(t.substr(0, head));
    out += a[3].view();
    out += t.substr(tail);
    a[0].set_text(out);
    return 0;
}

int fn_word(Value* a, CallContext&) {
    int wanted;
    if (!whole(a[1], &wanted) || wanted < 1) return kIllegalArguments;
    std::string_view t = a[0].view();
    std::size_t start = 0, end = 0;
    // Each round finds the bounds of word n, starting from the end of the word before it. For word
    // 2 of "AB CD" the first round ends at 2, the second skips the blank to 3 and ends at 5. Word
    // 1 begins at the first character without skipping, so separators are passed over only between
    // words.
    for (int n = 1; n <= wanted; ++n) {
        if (n > 1) {
            start = end;
            while (start < t.size() && !is_word_character(t[start])) ++start;
        }
        // Fewer words than wanted gives empty text, not an error.
        if (start >= t.size()) {
            a[0].set_text({});
            return 0;
        }
        end = start + 1;
        while (end < t.size() && is_word_character(t[end])) ++end;
    }
    a[0].set_text(t.substr(start, end - start));
    return 0;
}

int fn_w_upper(Value* a, CallContext&) {
    a[0].decimals = 0;
    bool word_start = true;
    for (int i = 0; i < a[0].length; ++i) {
        char& c = a[0].text[i];
        if (word_start) c = upper(c);
        auto code = static_cast<unsigned char>(c);
        // Codes up to 64 start a new word, except digits and the apostrophe: "o'neil-smith"
        // becomes "O'neil-Smith", and "3rd" keeps its small r. The unsigned code keeps characters
        // from 128 up from counting as separators. Letters inside a word are left as they are, not
        // lowered.
        word_start = code <= 64 && !is_digit(c) && c != '\'';
    }
    return 0;
}

int fn_f_upper(Value* a, CallContext&) {
    a[0].decimals = 0;
    if (a[0].length > 0) a[0].text[0] = upper(a[0].text[0]);
    return 0;
}

int fn_isblank(Value* a, CallContext&) {
    // Stays true when there are no characters, so empty text is blank.
    bool blank = true;
    for (char c : a[0].view()) blank &= is_blank(c);
    a[0].set_logical(blank);
    return 0;
}

// One body serves ISALPHA, ISLOWER and ISUPPER, with the test chosen in the table row. Empty text
// gives false, and the length is checked before the first character is read.
template <bool (*Test)(char)>
int first_character_is(Value* a, CallContext&) {
    a[0].set_logical(a[0].length > 0 && Test(a[0].text[0]));
    return 0;
}

bool is_letter(char c) {
    return is_lower(c) || is_upper(c);
}

// ---- Numbers -------------------------------------------------------------------------------

int fn_exp(Value* a, CallContext&) {
    // Refused before the exponential is computed, so the limit is on the argument and not on the
    // result.
    if (a[0].number > 88) return kOverflow;
    a[0].set_number(std::exp(a[0].number), 4);
    return 0;
}

int fn_int(Value* a, CallContext&) {
    // Cuts towards zero: -2.7 becomes -2, not -3.
    a[0].set_number(std::trunc(a[0].number));
    return 0;
}

int fn_log(Value* a, CallContext&) {
    if (a[0].number <= 0) return kIllegalArguments;
    a[0].set_number(std::log(a[0].number), 4);
    return 0;
}

int fn_sqrt(Value* a, CallContext&) {
    if (a[0].number < 0) return kIllegalArguments;
    a[0].set_number(std::sqrt(a[0].number), 4);
    return 0;
}

int fn_abs(Value* a, CallContext&) {
    // Changes the number alone, so the argument's decimals stay with the result.
    a[0].number = std::fabs(a[0].number);
    return 0;
}

int fn_mod(Value* a, CallContext&) {
    double b = a[1].number;
    if (b <= 0) return kIllegalArguments;
    // The quotient is cut towards zero, so the result takes the sign of the first argument: -7 and
    // 3 give -7 + 6 = -1.
    double r = a[0].number - std::trunc(a[0].number / b) * b;
    // Catches a quotient too large for a double, such as 1e300 divided by 1e-300, and NaN
    // arguments, which pass the test for b above.
    if (!std::isfinite(r)) return kIllegalArguments;
    a[0].set_number(r);
    return 0;
}

int fn_max(Value* a, CallContext&) {
    a[0].set_number(std::max(a[0].number, a[1].number));
    return 0;
}

int fn_min(Value* a, CallContext&) {
    a[0].set_number(std::min(a[0].number, a[1].number));
    return 0;
}

int fn_rand(Value* a, CallContext&) {
    // Seeds itself on first use unless set_random_seed came earlier, so a caller who wants a
    // repeatable sequence must set the seed first.
    if (!random_seeded) set_random_seed(std::random_device()());
    // splitmix64: small, fast and evenly spread.
    std::uint64_t z = (random_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, which a double holds exactly, and scales them by 2 to the power -53.
    // The result can be 0 but stays below 1.
    a[0].set_number(static_cast<double>(z >> 11) * 0x1p-53, 6);
    return 0;
}

// Places for ROUND, STR and widths for STR: whole numbers 0..254 (no text grows beyond that).
bool places_argument(const Value& v, int* out) {
    return whole(v, out) && *out >= 0 && *out <= static_cast<int>(kMaxText);
}

int fn_round(Value* a, CallContext&) {
    int places;
    if (!places_argument(a[1], &places)) return kIllegalArguments;
    // Rounds by way of text and reads the number back. STR uses rounding_text as well, so both
    // round a number the same way.
    a[0].set_number(text_value(rounding_text(a[0].number, places)), places);
    return 0;
}

int str_text(Value* a, int width, int places) {
    a[0].set_text(right_aligned(rounding_text(a[0].number, places), width));
    return 0;
}

int fn_str(Value* a, CallContext&) {
    return str_text(a, 10, 0);
}

int fn_str_length(Value* a, CallContext&) {
    int width;
    if (!places_argument(a[1], &width)) return kIllegalArguments;
    return str_text(a, width, 0);
}

int fn_str_length_places(Value* a, CallContext&) {
    int width, places;
    if (!places_argument(a[1], &width) || !places_argument(a[2], &places)) return kIllegalArguments;
    str_text(a, width, places);
    // Places is at most 254 after the check above, so the narrowing loses nothing.
    a[0].decimals = static_cast<std::int16_t>(places);
    return 0;
}

int fn_zblank(Value* a, CallContext&) {
    std::string text = rounding_text(a[0].number, std::clamp<int>(a[0].decimals, 0, kMaxText));
    // Tests the rounded text rather than the number, so 0.004 with two decimals counts as zero and
    // gives empty text.
    a[0].set_text(text_value(text) == 0 ? std::string() : text);
    return 0;
}

// ---- Dates ---------------------------------------------------------------------------------

int fn_cdow(Value* a, CallContext& c) {
    a[0].set_text(c.env.day_name(day_of_week(a[0].number)));
    return 0;
}

int fn_cmonth(Value* a, CallContext& c) {
    a[0].set_text(c.env.month_name(static_cast<int>(calendar_date(a[0].number).month)));
    return 0;
}

int fn_date(Value* a, CallContext& c) {
    // The clock is read once, so year, month and day belong to the same moment even around
    // midnight.
    ClockReading now = c.env.now();
    a[0].set_date(day_number(now.year, now.month, now.day));
    return 0;
}

// The member pointer selects which part of the date is returned, letting DAY, MONTH and YEAR share
// this body.
template <long CalendarDate::*Part>
int date_part(Value* a, CallContext&) {
    a[0].set_number(static_cast<double>(calendar_date(a[0].number).*Part));
    return 0;
}

int fn_dow(Value* a, CallContext&) {
    a[0].set_number(day_of_week(a[0].number));
    return 0;
}

int fn_dtoc(Value* a, CallContext& c) {
    std::array<char, 8> t = date_text(a[0].number);
    char sep = c.env.date_separator();
    // Reorders the year-first digits to month, day, year: 20240315 with '/' as separator becomes
    // 03/15/2024. The array has no closing zero, so its size is passed along with it.
    char out[10] = {t[4], t[5], sep, t[6], t[7], sep, t[0], t[1], t[2], t[3]};
    a[0].set_text(std::string_view(out, sizeof out));
    return 0;
}

int fn_cdate(Value* a, CallContext&) {
    std::array<char, 8> t = date_text(a[0].number);
    // Keeps the year-first digits without separators, so comparing two such texts character by
    // character follows date order.
    a[0].set_text(std::string_view(t.data(), t.size()));
    return 0;
}

int fn_ctod(Value* a, CallContext& c) {
    double day = 0;
    if (!text_to_date(a[0].view(), c.env.now().year, &day)) return kIllegalArguments;
    a[0].set_date(day);
    return 0;
}

int fn_time(Value* a, CallContext& c) {
    ClockReading now = c.env.now();
    char out[9];
    int parts[3] = {now.hour, now.minute, now.second};
    for (int i = 0; i < 3; ++i) {
        // The limit guarantees two digits for each part, which the fixed positions rely on: digits
        // start at 0, 3 and 6, with colons at 2 and 5.
        int p = std::clamp(parts[i], 0, 99);
        out[3 * i] = static_cast<char>('0' + p / 10);
        out[3 * i + 1] = static_cast<char>('0' + p % 10);
        if (i < 2) out[3 * i + 2] = ':';
    }
    a[0].set_text(std::string_view(out, 8));
    return 0;
}

// ---- The record and the database -----------------------------------------------------------

int fn_bof(Value* a, CallContext& c) {
    a[0].set_logical(c.env.record_number() == 0);
    return 0;
}

int fn_deleted(Value* a, CallContext& c) {
    a[0].set_logical(c.env.deleted());
    return 0;
}

int fn_eof(Value* a, CallContext& c) {
    // Compares with the count, so this is true on record 5 of 5. With record number 0 and no
    // records, BOF and EOF are both true.
    a[0].set_logical(c.env.record_number() == c.env.record_count());
    return 0;
}

int fn_recno(Value* a, CallContext& c) {
    a[0].set_number(c.env.record_number());
    return 0;
}

int fn_reccount(Value* a, CallContext& c) {
    a[0].set_number(c.env.record_count());
    return 0;
}

int fn_recsize(Value* a, CallContext& c) {
    a[0].set_number(c.env.record_size());
    return 0;
}

int fn_dbf(Value* a, CallContext& c) {
    a[0].set_text(c.env.database_name());
    return 0;
}

int fn_field(Value* a, CallContext& c) {
    int n;
    // Field numbers start at 1. The range is checked before the environment is asked for the
    // field.
    if (!whole(a[0], &n) || n < 1 || n > c.env.field_count()) return kIllegalArguments;
    a[0].set_text(c.env.field(n).name.view());
    return 0;
}

// ---- Choice and order ----------------------------------------------------------------------

int fn_if(Value* a, CallContext&) {
    // Copies the whole Value, so type and decimals come along with the content. Both alternatives
    // have already been computed when this runs.
    a[0] = a[0].truth() ? a[1] : a[2];
    return 0;
}

int fn_invert(Value* a, CallContext& c) {
    // Set before the option is looked at, so the caller learns that the formula uses INVERT even
    // when inversion is disabled and the argument is returned unchanged.
    c.inversion_used = true;
    if (c.options.inversion_disabled) return 0;
    switch (a[0].type) {
        case 'C':
            // Each byte becomes 255 minus itself, so 'A' (65) becomes 190 and higher codes sort
            // lower. Applying it twice restores the text; the length does not change.
            for (int i = 0; i < a[0].length; ++i)
                a[0].text[i] = static_cast<char>(255 - static_cast<unsigned char>(a[0].text[i]));
            break;
        case 'L':
            a[0].number = a[0].truth() ? 0 : 1;
            break;
        default:
            // Numbers and dates arrive here. A date keeps its type letter but holds a negative day
            // number afterwards.
            a[0].number = -a[0].number;
    }
    return 0;
}

}  // namespace

// The function table, index 1 first (the index is the byte after op D0 in stored formulas, so
// rows are never reordered): the name written before "(", the class letter and the body.
// clang-format off
const std::array<FunctionEntry, kFunctionCount> kFunctions = {{
    {"ASC",       'E', fn_asc},                             // 1
    {"AT",        'T', fn_at},                              // 2
    {"LEN",       'E', fn_len},                             // 3
    {"LOWER",     'D', fn_lower},                           // 4
    {"SPACE",     'H', fn_space},                           // 5
    {"TRIM",      'D', fn_trim},                            // 6
    {"UPPER",     'D', fn_upper},                           // 7
    {"VAL",       'E', fn_val},                             // 8
    {"CHR",       'H', fn_chr},                             // 9
    {"SUBSTR",    'U', fn_substr},                          // 10
    {"substr3",   'P', fn_substr_length},                   // 11
    {"BOF",       'C', fn_bof},                             // 12
    {"DELETED",   'C', fn_deleted},                         // 13
    {"EOF",       'C', fn_eof},                             // 14
    {"RECNO",     'A', fn_recno},                           // 15
    {"CDOW",      'L', fn_cdow},                            // 16
    {"CMONTH",    'L', fn_cmonth},                          // 17
    {"DATE",      'B', fn_date},                            // 18
    {"DAY",       'M', date_part<&CalendarDate::day>},      // 19
    {"DOW",       'M', fn_dow},                             // 20
    {"DTOC",      'L', fn_dtoc},                            // 21
    {"MONTH",     'M', date_part<&CalendarDate::month>},    // 22
    {"YEAR",      'M', date_part<&CalendarDate::year>},     // 23
    {"CTOD",      'F', fn_ctod},                            // 24
    {"EXP",       'I', fn_exp},                             // 25
    {"INT",       'I', fn_int},                             // 26
    {"LOG",       'I', fn_log},                             // 27
    {"ROUND",     'V', fn_round},                           // 28
    {"SQRT",      'I', fn_sqrt},                            // 29
    {"DBF",       '@', fn_dbf},                             // 30
    {"FIELD",     'H', fn_field},                           // 31
    {"IF",        'W', fn_if},                              // 32
    {"TIME",      '@', fn_time},                            // 33
    {"ABS",       'I', fn_abs},                             // 34
    {"MOD",       'V', fn_mod},                             // 35
    {"RAND",      'A', fn_rand},                            // 36
    {"WORD",      'U', fn_word},                            // 37
    {"ZBLANK",    'H', fn_zblank},                          // 38
    {"W_UPPER",   'D', fn_w_upper},                         // 39
    {"F_UPPER",   'D', fn_f_upper},                         // 40
    {"REPLICATE", 'U', fn_replicate},                       // 41
    {"ISBLANK",   'G', fn_isblank},                         // 42
    {"INVERT",    'X', fn_invert},                          // 43
    {"STR",       'H', fn_str},                             // 44
    {"str2",      'R', fn_str_length},                      // 45
    {"str3",      'Q', fn_str_length_places},               // 46
    {"IIF",       'W', fn_if},                              // 47
    {"ISALPHA",   'G', first_character_is<is_letter>},      // 48
    {"ISLOWER",   'G', first_character_is<is_lower>},       // 49
    {"ISUPPER",   'G', first_character_is<is_upper>},       // 50
    {"LEFT",      'U', fn_left},                            // 51
    {"LTRIM",     'D', fn_ltrim},                           // 52
    {"MAX",       'V', fn_max},                             // 53
    {"MIN",       'V', fn_min},                             // 54
    {"RECCOUNT",  'A', fn_reccount},                        // 55
    {"RECSIZE",   'A', fn_recsize},                         // 56
    {"RIGHT",     'U', fn_right},                           // 57
    {"RTRIM",     'D', fn_trim},                            // 58
    {"STUFF",     'Y', fn_stuff},                           // 59
    {"CDATE",     'L', fn_cdate},                           // 60
}};
// clang-format on

int call_function(int index, Value* args, CallContext& context) {
    // Checked before the table is read, because index 0 or one past the last row would reach
    // outside the array.
    if (index < 1 || index > kFunctionCount) return eval_error::kIllegalOpCode;
    return kFunctions[index - 1].body(args, context);
}

// The same seed gives the same sequence of RAND results. Calling it again restarts the sequence.
void set_random_seed(std::uint64_t seed) {
    random_state = seed;
    random_seeded = true;
}

}  // namespace qb::expr
