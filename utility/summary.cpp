/*
 * Groups record images by the value of one field and adds up chosen N fields as exact 128-bit
 * integers, then renders each group as a record of a new database. A choice of fields has to pass
 * summary_error() first, because the rest uses its indexes unchecked. add() cuts the fields out of
 * an image, key_of() turns the group field into an ordered key, and the map under that key holds
 * the running counts and sums. images() walks the map, so the key order is the output order.
 * Numbers enter through parse_exact_number() and leave through exact_number_text(), both scaled by
 * the field's decimals.
 */
#include "utility/summary.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "utility/database_files.h"
#include "utility/field_list.h"

namespace qb::utility {
namespace {

using Number = Summary::Number;

constexpr int kCountWidth = 5;  // 65 535 records
// A sum of 65 535 values needs five digits more than one value, and one for the sign.
constexpr int kSumExtraWidth = 6;
constexpr std::size_t kMaxDigits = 36;  // well inside the 38 digits of a 128-bit integer

// Strips NULs as well as spaces, so a field never filled in counts as blank. The result points
// into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

Number power_of_ten(int n) {
    Number p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// An image that ends early gives a shortened or empty field instead of an exception, and an empty
// one is then treated as blank.
std::string_view stored_field(std::string_view image, const engine::DbfField& f) {
    if (f.offset >= image.size()) return {};
    return image.substr(f.offset, f.width);
}

// T for a true value, F for a false one, blank for anything else (blank, "?").
char logical_value(std::string_view stored) {
    // Only a single character left after trimming can be true or false, so "?" and longer texts
    // fall in with the blanks.
    const std::string_view t = trimmed(stored);
    if (t.size() != 1) return ' ';
    switch (t[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return 'T';
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return 'F';
        default:
            return ' ';
    }
}

// Only names that reach the new database can clash: the group field and the summed ones. A source
// field called COUNT that is not chosen leaves the name free; a chosen one makes it COUNT1, then
// COUNT2 if that is taken as well.
std::string count_field_name(const std::vector<engine::DbfField>& fields, const SummarySpec& spec) {
    std::set<std::string> taken = {fields[spec.group].name};
    for (std::size_t i : spec.sums) taken.insert(fields[i].name);
    std::string name = "COUNT";
    for (int n = 1; taken.count(name) != 0; ++n) name = "COUNT" + std::to_string(n);
    return name;
}

}  // namespace

// Works on digits alone, without floating point, and writes *out only on success. Blanks inside
// the number, a second point or a lone sign make it fail; "5." and ".25" pass, as one side of the
// point may be empty.
bool parse_exact_number(std::string_view stored, int decimals, Number* out) {
    std::string_view t = trimmed(stored);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    const std::size_t point = t.find('.');
    const std::string_view whole = t.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
    if (whole.empty() && fraction.empty()) return false;
    if (whole.size() + fraction.size() > kMaxDigits) return false;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (c < '0' || c > '9') return false;
    Number value = 0;
    for (char c : whole) value = value * 10 + (c - '0');
    // Takes exactly `decimals` digits of the fraction and fills up with zeros: "+3" with 1 decimal
    // becomes 30.
    for (std::size_t i = 0; i < static_cast<std::size_t>(decimals); ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The first dropped digit alone decides the rounding: with 2 decimals "1.005" gives 101 and
    // "1.0049" gives 100. The sign is applied afterwards, so "-0.5" with 0 decimals becomes -1,
    // away from zero.
    if (fraction.size() > static_cast<std::size_t>(decimals) &&
        fraction[static_cast<std::size_t>(decimals)] >= '5')
        ++value;
    *out = negative ? -value : value;
    return true;
}

bool exact_number_text(Number value, int width, int decimals, std::string* out) {
    const bool negative = value < 0;
    Number magnitude = negative ? -value : value;
    const Number scale = power_of_ten(decimals);
    Number whole = magnitude / scale;
    Number fraction = magnitude % scale;
    std::string digits;
    // Runs at least once, so a number below one still gets its 0 before the point.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    if (decimals > 0) {
        std::string places(static_cast<std::size_t>(decimals), '0');
        // Filled from the right over zeros, which keeps the leading ones: -5 with 2 decimals has
        // the fraction 5, written as 05, and the text is -0.05.
        for (int i = decimals - 1; i >= 0; --i) {
            places[static_cast<std::size_t>(i)] =
                static_cast<char>('0' + static_cast<int>(fraction % 10));
            fraction /= 10;
        }
        digits += "." + places;
    }
    // The sign is added before the width is checked because it takes a place too: -1000 does not
    // fit 4. On false *out stays as it was.
    if (negative) digits.insert(digits.begin(), '-');
    if (digits.size() > static_cast<std::size_t>(width)) return false;
    *out = std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
    return true;
}

std::string summary_error(const std::vector<engine::DbfField>& fields, const SummarySpec& spec) {
    if (spec.group >= fields.size()) return "Choose the field to group by";
    const engine::DbfField& group = fields[spec.group];
    if (group.type != 'C' && group.type != 'N' && group.type != 'D' && group.type != 'L')
        return group.name + " is a memo field: a summary groups by a C, N, D or L field";
    // Each index is checked against the table before it is used, and a second insert of the same
    // one shows a field named twice.
    std::set<std::size_t> seen;
    for (std::size_t i : spec.sums) {
        if (i >= fields.size()) return "There is no such field to sum";
        const engine::DbfField& f = fields[i];
        if (i == spec.group) return f.name + " is the group field and cannot be summed";
        if (f.type != 'N') return f.name + " is not a numeric field and cannot be summed";
        if (!seen.insert(i).second) return f.name + " is named twice";
    }
    return "";
}

// The order is fixed: group field, count, then the sums as listed in the spec. images() relies on
// it when it writes the count to field 1 and sum k to field k + 2.
std::vector<FieldDef> summary_fields(const std::vector<engine::DbfField>& fields,
                                     const SummarySpec& spec) {
    std::vector<FieldDef> out = field_defs({fields[spec.group]});
    FieldDef count;
    count.name = count_field_name(fields, spec);
    count.type = 'N';
    count.width = kCountWidth;
    out.push_back(count);
    for (std::size_t i : spec.sums) {
        FieldDef sum = field_defs({fields[i]}).front();
        // Added up as int before narrowing: width 8 becomes 14, while 16 would become 22 and is
        // held at kMaxNumericWidth.
        sum.width = static_cast<std::uint8_t>(
            std::min(static_cast<int>(fields[i].width) + kSumExtraWidth, kMaxNumericWidth));
        out.push_back(sum);
    }
    return out;
}

// The rank decides first, which puts blanks ahead of values and non-numbers last. Parts a key does
// not use keep their defaults and compare equal.
bool Summary::Key::operator<(const Key& other) const {
    return std::tie(rank, number, text) < std::tie(other.rank, other.number, other.text);
}

Summary::Summary(std::vector<engine::DbfField> fields, SummarySpec spec)
    : fields_(std::move(fields)), spec_(std::move(spec)) {
    // Built from the members, as the parameters have already been moved from.
    out_fields_ = summary_fields(fields_, spec_);
}

Summary::Key Summary::key_of(std::string_view stored) const {
    const engine::DbfField& f = fields_[spec_.group];
    Key key;
    if (f.type == 'L') {
        const char value = logical_value(stored);
        key.rank = value == ' ' ? 0 : value == 'F' ? 1 : 2;
        key.text = std::string(1, value);
    } else if (f.type == 'N') {
        // Tested before parsing, which would reject a blank as well and send it to rank 2. With 2
        // decimals "1.5" and " 1.50" both give 150 and an empty text, hence one key.
        if (trimmed(stored).empty()) {
            key.rank = 0;
        } else if (parse_exact_number(stored, f.decimals, &key.number)) {
            key.rank = 1;
        } else {
            // Non-numbers are told apart by their stored text, blanks included, so the same
            // characters placed differently make two groups.
            key.rank = 2;
            key.text = std::string(stored);
        }
    } else {
        key.text = std::string(stored);  // C and D (YYYYMMDD sorts by date, blanks first)
    }
    return key;
}

void Summary::add(std::string_view image) {
    ++records_;
    Group& group = groups_[key_of(stored_field(image, fields_[spec_.group]))];
    // The map has just created this group: give it one zero per sum and keep the text of its first
    // record.
    if (group.count == 0) {
        group.sums.assign(spec_.sums.size(), 0);
        group.first_text = std::string(stored_field(image, fields_[spec_.group]));
    }
    ++group.count;
    for (std::size_t k = 0; k < spec_.sums.size(); ++k) {
        const engine::DbfField& f = fields_[spec_.sums[k]];
        const std::string_view stored = stored_field(image, f);
        // Skipped ahead of the parser, so that a blank is not counted as a value that is not a
        // number.
        if (trimmed(stored).empty()) continue;
        Number value = 0;
        if (parse_exact_number(stored, f.decimals, &value))
            group.sums[k] += value;
        else
            ++not_numbers_;
    }
}

std::string Summary::group_text(const Key& key, const Group& group) const {
    const engine::DbfField& f = fields_[spec_.group];
    std::string text;
    if (f.type == 'L') return key.text;
    // A number is written anew with the field's decimals, so the group looks the same whichever
    // spelling came first. If that is too wide, the first record's text is used: "1234567" in N
    // 8.2 would need ten places.
    if (f.type == 'N' && key.rank == 1 && exact_number_text(key.number, f.width, f.decimals, &text))
        return text;
    return group.first_text;
}

std::string Summary::images(std::vector<std::string>* images) const {
    images->clear();
    const std::vector<engine::DbfField> out = dbf_fields(out_fields_);
    std::size_t length = 0;
    for (const engine::DbfField& f : out) length += f.width;
    for (const auto& [key, group] : groups_) {
        std::string image(length, ' ');
        // The text has to fill its field: a shorter one would shrink the image and shift the
        // fields after it.
        auto put = [&](std::size_t field, const std::string& text) {
            image.replace(out[field].offset, out[field].width, text, 0, out[field].width);
        };
        put(0, group_text(key, group));
        std::string text;
        exact_number_text(group.count, out[1].width, 0, &text);
        put(1, text);
        for (std::size_t k = 0; k < group.sums.size(); ++k) {
            const engine::DbfField& f = out[k + 2];
            // One sum that is too wide voids the whole result, including images already made, so
            // the caller never gets part of a summary.
            if (!exact_number_text(group.sums[k], f.width, f.decimals, &text)) {
                images->clear();
                std::string shown = group_text(key, group);
                // Drops the padding after the group value for the message; a blank group leaves
                // nothing.
                shown.erase(
                    std::find_if(shown.rbegin(), shown.rend(), [](char c) { return c != ' '; })
                        .base(),
                    shown.end());
                return "The sum of " + f.name + " for " + out[0].name + " " + shown +
                       " does not fit " + std::to_string(f.width) + " places";
            }
            put(k + 2, text);
        }
        images->push_back(std::move(image));
    }
    return "";
}

}  // namespace qb::utility
