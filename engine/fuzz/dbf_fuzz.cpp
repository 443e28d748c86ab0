// Any bytes as a data file: open, read every record, the field table, then change and append.
// Whatever the bytes, the reader must answer with a status, never read out of bounds.
#include <cstdint>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::engine;
    auto disk = std::make_shared<MemoryDisk>();
    disk->written.assign(data, data + size);
    std::unique_ptr<DbfFile> dbf;
    if (!DbfFile::open(std::make_unique<MemoryFile>(disk), true, &dbf).ok()) return 0;
    std::vector<std::uint8_t> image(dbf->image_length());
    std::vector<std::uint8_t> table(14 * dbf->fields().size());
    dbf->field_table(table);
    std::uint32_t last = dbf->record_count() < 200 ? dbf->record_count() : 200;
    for (std::uint32_t rec = 0; rec <= last + 1; ++rec) {
        bool deleted = false;
        dbf->read_record(rec, image, &deleted);
    }
    if (dbf->writable() && last > 0) {
        dbf->write_record(last, image);
        dbf->set_deleted(1, true);
    }
    std::uint32_t appended = 0;
    if (dbf->append_record(image, &appended).ok()) {
        bool deleted = false;
        if (!dbf->read_record(appended, image, &deleted).ok()) __builtin_trap();
    }
    return 0;
}
