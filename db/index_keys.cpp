/*
 * Computes index keys from field values and uses them to position, check and describe the indexes
 * of the open database. An environment supplies field texts, compute_index_key evaluates the
 * index's compiled formula over them, and the load functions write the result to the index's key
 * buffer, which has to happen before a locate or seek. Everything works on the session's shared
 * database state. Index numbers count from 1 here, while the fm_ calls take slots from 0, hence
 * the index - 1 in those calls.
 */
#include "db/index_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "db/file_manager.h"
#include "db/status_check.h"
#include "expr/dates.h"
#include "expr/evaluator.h"
#include "expr/mbf.h"
#include "expr/number_text.h"
#include "platform/clock.h"
#include "platform/far_memory.h"
#include "platform/session.h"

namespace qb::db {
namespace {

constexpr std::size_t kScratchBytes = 256;

// Gives null for 0, for numbers above index_count and for anything beyond the array, so callers
// test the pointer instead of the range. A primary index of 0 is caught this way too.
const IndexDef* index_def(int index) {
    const DatabaseState& database = platform::session().database;
    if (index < 1 || index > database.index_count || index > kMaxIndexes) return nullptr;
    return &database.indexes[index];
}

// Date keys are handled as numbers, so they share the 8-byte form with N keys.
bool numeric_key(const IndexDef& def) {
    return def.key_type == 'N' || def.key_type == 'D';
}

// Puts the low byte first whatever the host's byte order: 1.0 becomes six zero bytes, then 0xF0
// and 0x3F.
std::string ieee_bytes(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

// Cuts or fills to exactly length bytes: with 4, "ABCDEF" gives "ABCD" and "AB" gets two blanks.
std::string padded(std::string_view text, std::size_t length) {
    std::string key(text.substr(0, length));
    key.resize(length, ' ');
    return key;
}

}  // namespace

DatabaseEnvironment::DatabaseEnvironment() : database_(platform::session().database) {}

int DatabaseEnvironment::field_count() const {
    return std::min<int>(database_.field_count, kMaxFields);
}

const FieldDef& DatabaseEnvironment::field(int number) const {
    return database_.fields[number];
}

std::uint16_t DatabaseEnvironment::record_count() const {
    return database_.record_count;
}

std::uint16_t DatabaseEnvironment::record_size() const {
    return database_.record_length;
}

std::string_view DatabaseEnvironment::database_name() const {
    return database_.name.view();
}

expr::ClockReading DatabaseEnvironment::now() const {
    const platform::DateTime t = platform::now();
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// A month outside 1 to 12 or an empty table entry falls back to the name of the base class;
// day_name does the same for 1 to 7.
std::string_view DatabaseEnvironment::month_name(int month) const {
    const ReadOnlyTables& tables = platform::session().tables;
    if (month >= 1 && month <= 12 && !tables.month_names[month].empty()) {
        return tables.month_names[month].view();
    }
    return expr::FormulaEnvironment::month_name(month);
}

std::string_view DatabaseEnvironment::day_name(int day) const {
    const ReadOnlyTables& tables = platform::session().tables;
    if (day >= 1 && day <= 7 && !tables.day_names[day].empty()) return tables.day_names[day].view();
    return expr::FormulaEnvironment::day_name(day);
}

char DatabaseEnvironment::date_separator() const {
    const FixedString<1>& separator = platform::session().date_separator_field;
    return separator.empty() ? '/' : separator.view()[0];
}

// Adds up the field widths to find where each field starts. Widths 10, 5 and 8 give offsets 0, 10,
// 15 and a closing 23, the extra entry that marks the end of the last field. Sums are held at
// 65535 to fit 16 bits.
RecordEnvironment::RecordEnvironment() {
    const DatabaseState& database = database_;
    std::size_t at = 0;
    const int fields = field_count();
    for (int i = 1; i <= fields; ++i) {
        offsets_[i] = static_cast<std::uint16_t>(std::min<std::size_t>(at, 65535));
        at += database.fields[i].width;
    }
    offsets_[fields + 1] = static_cast<std::uint16_t>(std::min<std::size_t>(at, 65535));
    const std::size_t bytes = platform::far_block_bytes(database.record_segment);
    if (bytes > 0) {
        // Points into the record buffer itself, not a copy: another record read into it changes
        // what field_text returns, and the buffer must stay allocated while this object is used.
        // Without a block the image stays null and fields read as empty.
        image_ = {reinterpret_cast<const char*>(platform::far_pointer(database.record_segment)),
                  bytes, offsets_};
    }
}

std::string_view RecordEnvironment::field_text(int number) const {
    if (image_.bytes == nullptr || number < 1 || number > field_count()) return {};
    return image_.field(number);
}

std::string_view ValuesEnvironment::field_text(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) >= values_.size()) return {};
    return values_[static_cast<std::size_t>(number)];
}

// natural turns inversion off. When error is not 0, number and comparison are not filled in and
// must not be used. Text keys are cut to key_length but not padded; key_buffer_form does that.
IndexKey compute_index_key(int index, const expr::FormulaEnvironment& env, bool natural) {
    IndexKey key;
    const IndexDef* def = index_def(index);
    if (def == nullptr) {
        key.error = 1;
        return key;
    }
    expr::EvalOptions options;
    options.inversion_disabled = natural;
    const expr::EvalResult result = evaluate_formula(def->compiled_key.view(), env, options);
    key.inversion_used = result.inversion_used;
    key.error = result.error;
    if (result.error != 0) return key;
    if (result.type == 'C' || result.type == 'M' || result.type == 'L') {
        key.comparison = result.text.substr(0, def->key_length);
    } else {
        key.number = result.number;
        key.comparison = result.text;  // the MBF image
    }
    return key;
}

// A numeric comparison key is an MBF image, so it is decoded and written again as IEEE bytes; text
// is padded with blanks to the key length.
std::string key_buffer_form(int index, std::string_view comparison_key) {
    const IndexDef* def = index_def(index);
    if (def == nullptr) return {};
    if (numeric_key(*def)) return ieee_bytes(expr::decode_mbf(comparison_key));
    return padded(comparison_key, def->key_length);
}

void load_key_buffer(int index, std::string_view comparison_key) {
    const IndexDef* def = index_def(index);
    if (def == nullptr) return;
    platform::far_copy_to(def->key_segment, 0, key_buffer_form(index, comparison_key));
}

// Copies the double directly, which spares a numeric key the way through its MBF image.
void load_key_number(int index, double value) {
    const IndexDef* def = index_def(index);
    if (def == nullptr) return;
    platform::far_copy_double(def->key_segment, 0, value);
}

// Puts the primary index back on the current record. The record buffer must already hold that
// record, because the key is computed from it. With no primary index, no current record or a key
// that fails to compute, it returns 0 and the index is not moved.
int relocate_primary_index(bool checked_by_caller) {
    DatabaseState& database = platform::session().database;
    const int primary = database.primary_index;
    if (index_def(primary) == nullptr || database.current_record == 0) return 0;
    RecordEnvironment env;
    env.set_record(database.current_record, false);
    const IndexKey key = compute_index_key(primary, env);
    if (key.error != 0) return 0;
    if (numeric_key(database.indexes[primary])) {
        load_key_number(primary, key.number);
    } else {
        load_key_buffer(primary, key.comparison);
    }
    int status = 0;
    const std::uint16_t record = database.current_record;
    // A caller that does its own checking gets the bare status; otherwise checked deals with a
    // failure.
    if (checked_by_caller) return fm_index_locate(status, primary - 1, record);
    return checked([&] { return fm_index_locate(status, primary - 1, record); });
}

// False only when the last record's key was looked for and not found; an unknown index, an empty
// file, a failed read or a key error all give true. It leaves the last record in the record buffer
// and moves the index, so callers must restore their own position.
bool holds_last_record(int index) {
    const DatabaseState& database = platform::session().database;
    const IndexDef* def = index_def(index);
    if (def == nullptr || database.record_count == 0) return true;
    int status = 0, deleted = 0;
    const std::uint16_t last = database.record_count;
    if (fm_read_record(status, 0, last, deleted) != 0) return true;
    RecordEnvironment env;
    env.set_record(last, deleted != 0);
    const IndexKey key = compute_index_key(index, env);
    if (key.error != 0) return true;
    if (numeric_key(*def)) {
        load_key_number(index, key.number);
    } else {
        load_key_buffer(index, key.comparison);
    }
    std::uint16_t found = 0;
    // The seek accepts an equal key that belongs to another record. Status 8, the next greater
    // key, does not count.
    const bool held = fm_index_locate(status, index - 1, last) == 0 ||
                      fm_index_seek(status, index - 1, found) == 0;
    fm_index_first(status, index - 1);
    return held;
}

std::string index_expression_text(int index) {
    const IndexDef* def = index_def(index);
    const std::uint16_t scratch = platform::session().database.scratch_segment;
    if (def == nullptr || scratch == 0 || platform::far_block_bytes(scratch) < kScratchBytes) {
        return {};
    }
    // Blanks the scratch area first, so leftovers from an earlier use cannot end up in the text.
    platform::far_copy_padded(scratch, 0, "", kScratchBytes, ' ');
    int status = 0;
    char key_type = 0;
    std::uint16_t key_length = 0;
    checked([&] { return fm_index_info(status, index - 1, scratch, key_type, key_length); });
    if (status != 0 && status != 8) return {};
    std::string text;
    platform::far_copy_from(scratch, 0, kScratchBytes, &text);
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    // For a text of blanks only, the search gives npos, and adding 1 wraps it to 0, so the whole
    // string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string natural_key_text(int index, bool* inversion_used) {
    const IndexDef* def = index_def(index);
    // Set before the first return, so the caller's flag is defined even for an unknown index.
    if (inversion_used != nullptr) *inversion_used = false;
    if (def == nullptr) return {};
    RecordEnvironment env;
    env.set_record(platform::session().database.current_record, false);
    const IndexKey key = compute_index_key(index, env, true);
    if (inversion_used != nullptr) *inversion_used = key.inversion_used;
    if (key.error != 0) return {};
    if (def->key_type == 'D') {
        const expr::CalendarDate date = expr::calendar_date(key.number);
        if (date.year == 0) return {};
        const char separator = env.date_separator();
        // Ten characters and the closing zero: month 3, day 7, 1991 gives 03/07/1991 with the
        // default separator.
        char text[11];
        std::snprintf(text, sizeof text, "%02ld%c%02ld%c%04ld", date.month, separator, date.day,
                      separator, date.year);
        return text;
    }
    if (def->key_type == 'N') return expr::decimal_text(key.number);
    return key.comparison;
}

// Turns what the user typed into key buffer bytes. A number or date that cannot be read becomes 0.
// Inverted numbers are negated, so larger values sort first.
std::string typed_key_buffer(int index, std::string_view typed, bool inverted) {
    const IndexDef* def = index_def(index);
    if (def == nullptr) return {};
    if (def->key_type == 'N' || def->key_type == 'D') {
        double value = 0;
        if (def->key_type == 'N') {
            value = expr::leading_number(typed).value_or(0);
        } else if (!expr::text_to_date(typed, platform::now().year, &value)) {
            value = 0;
        }
        return ieee_bytes(inverted ? -value : value);
    }
    // Padding comes before the inversion so that the blanks are inverted too: "A" in a key of 3
    // becomes the bytes 190, 223, 223.
    std::string key = padded(typed, def->key_length);
    if (inverted) {
        for (char& c : key) c = static_cast<char>(255 - static_cast<unsigned char>(c));
    }
    return key;
}

}  // namespace qb::db
