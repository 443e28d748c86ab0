/*
 * Turns an index's key expression into a function that computes the key of a record from the raw
 * bytes of its fields. The expression is resolved to field descriptions once, when the function is
 * made; each call then reads one record into a buffer and builds the key from it. Character fields
 * are joined into one text, while a numeric or date key comes from a single field.
 */
#include "engine/ndx_field_keys.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <vector>

#include "records/cp437_text.h"

namespace qb::engine {
namespace {

std::string upper_trimmed(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    std::string out;
    if (b == std::string_view::npos) return out;
    return upper(text.substr(b, e - b + 1));
}

const DbfField* find_field(const DbfFile& dbf, std::string_view name) {
    for (const DbfField& f : dbf.fields())
        if (upper_trimmed(f.name) == name) return &f;
    return nullptr;
}

// from_chars does not skip spaces, so they are taken off first. Text with no number at its start
// leaves the value at 0.
double number_of(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return 0.0;
    text.remove_prefix(b);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Status parse_fields(const DbfFile& dbf, std::string_view expression,
                    std::vector<const DbfField*>* out) {
    std::size_t start = 0;
    for (;;) {
        // At the last term plus is npos, and the length npos - start makes substr take all that is
        // left. An empty term, as in "A++B", matches no named field and is refused.
        std::size_t plus = expression.find('+', start);
        std::string name = upper_trimmed(expression.substr(start, plus - start));
        const DbfField* field = find_field(dbf, name);
        if (field == nullptr)
            return Status::error(
                Code::invalid, 0,
                "key expression term '" + name + "' is not a field of the data file");
        out->push_back(field);
        if (plus == std::string_view::npos) return Status::success();
        start = plus + 1;
    }
}

}  // namespace

std::int32_t julian_day(std::string_view d) {
    if (d.size() < 8) return 0;
    int v[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        auto r = std::from_chars(d.data() + at, d.data() + at + widths[i], v[i]);
        // All the digits of a part must be used up, so a part such as "1 " makes the whole date 0.
        if (r.ec != std::errc{} || r.ptr != d.data() + at + widths[i]) return 0;
        at += widths[i];
    }
    int year = v[0], month = v[1], day = v[2];
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // The year is counted from March, which puts the leap day at its end. For 20000101, a is 1, y
    // 6799 and m 10, and the result is 2451545.
    int a = (14 - month) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Status field_key_function(DbfFile& dbf, const IndexInfo& info, KeyFunction* out) {
    std::vector<const DbfField*> fields;
    if (Status s = parse_fields(dbf, info.expression, &fields); !s.ok()) return s;
    bool character = info.type == KeyType::character;
    for (const DbfField* f : fields) {
        // A number or date sets the whole key, so a second field would overwrite the first; only
        // character fields can be joined.
        bool fits =
            character ? f->type == 'C'
                      : fields.size() == 1 && (f->type == 'N' || f->type == 'D' || f->type == 'F');
        if (!fits)
            return Status::error(Code::invalid, 0,
                                 "key expression '" + info.expression + "' is not supported here");
    }
    // Copies of the function share this one buffer, so two calls must not run at the same time.
    auto image = std::make_shared<std::vector<std::uint8_t>>(dbf.image_length());
    std::uint16_t length = info.key_length;
    *out = [&dbf, fields, image, character, length](std::uint32_t record, std::string* key) {
        bool deleted = false;
        if (Status s = dbf.read_record(record, *image, &deleted); !s.ok()) return s;
        key->clear();
        for (const DbfField* f : fields) {
            std::string_view text(reinterpret_cast<const char*>(image->data()) + f->offset,
                                  f->width);
            if (character) {
                key->append(text);
            } else if (f->type == 'D') {
                *key = date_key(julian_day(text));
            } else {
                *key = numeric_key(number_of(text));
            }
        }
        // The joined text is padded with spaces or cut to the key length of the index.
        if (character) key->resize(length, ' ');
        return Status::success();
    };
    return Status::success();
}

}  // namespace qb::engine
