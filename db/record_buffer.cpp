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
    const std::size_t length =
        bytes ? std::min<std::size_t>(database.record_length,
                                      platform::far_block_bytes(database.record_segment))
              : 0;
    split_record(
        bytes ? std::string_view(reinterpret_cast<const char*>(bytes), length) : std::string_view(),
        database, values);
}

PackResult write_field_values(const std::vector<std::string>& values) {
    const DatabaseState& database = platform::session().database;
    std::string image;
    const PackResult result = pack_record(database, values, platform::now().year, &image);
    if (!result.ok()) return result;
    image.resize(database.record_length, ' ');
    platform::far_copy_to(database.record_segment, 0, image);
    return result;
}

}  // namespace qb::db
