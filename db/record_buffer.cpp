/*
 * Moves the current record between far memory and per-field texts, taking the segment, record
 * length and field table from the session's database state. Reading either hands the bytes to
 * split_record for copying or points views straight at them. Writing builds a whole image with
 * pack_record first and then copies it back in one piece.
 */
#include "db/record_buffer.h"

#include <algorithm>
#include <string_view>

#include "platform/clock.h"
#include "platform/far_memory.h"
#include "platform/session.h"

namespace qb::db {

std::vector<std::string> read_field_values() {
    const DatabaseState& database = platform::session().database;
    std::string image;
    // A record buffer that is missing or shorter than the record reads as blanks.
    if (!platform::far_copy_from(database.record_segment, 0, database.record_length, &image)) {
        image.clear();
    }
    return split_record(image, database);
}

void read_field_values(std::vector<std::string>* values) {
    const DatabaseState& database = platform::session().database;
    const std::uint8_t* bytes = platform::far_pointer(database.record_segment);
    // The smaller of record length and block size bounds the read; split_record turns whatever is
    // cut off into blanks.
    const std::size_t length =
        bytes ? std::min<std::size_t>(database.record_length,
                                      platform::far_block_bytes(database.record_segment))
              : 0;
    split_record(
        bytes ? std::string_view(reinterpret_cast<const char*>(bytes), length) : std::string_view(),
        database, values);
}

bool view_field_values(std::vector<std::string_view>* values) {
    const DatabaseState& database = platform::session().database;
    const platform::FarBlock buffer = platform::far_block(database.record_segment);
    const std::uint8_t* bytes = buffer.bytes;
    if (bytes == nullptr || buffer.size < database.record_length) return false;
    const int count = std::min<int>(database.field_count, kMaxFields);
    values->resize(static_cast<std::size_t>(count) + 1);
    (*values)[0] = kNullValue;
    const char* const text = reinterpret_cast<const char*>(bytes);
    const std::size_t length = database.record_length;
    std::size_t at = 0;
    for (int i = 1; i <= count; ++i) {
        const std::size_t width = database.fields[i].width;
        // By now *values is resized and perhaps partly filled, so after false its contents must
        // not be used.
        if (at + width > length) return false;  // fields wider than the record: the slow way
        (*values)[static_cast<std::size_t>(i)] = std::string_view(text + at, width);
        at += width;
    }
    return true;
}

PackResult write_field_values(const std::vector<std::string>& values) {
    const DatabaseState& database = platform::session().database;
    std::string image;
    const PackResult result = pack_record(database, values, platform::now().year, &image);
    if (!result.ok()) return result;
    // Makes the image exactly record_length bytes: padded when the field widths add up to less,
    // cut when they add up to more. A refused date has already returned, before the buffer is
    // touched.
    image.resize(database.record_length, ' ');
    platform::far_copy_to(database.record_segment, 0, image);
    return result;
}

}  // namespace qb::db
