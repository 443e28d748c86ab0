#include "db/record_buffer.h"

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
