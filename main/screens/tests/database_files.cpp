/*
 * Produces test databases on the host disk without going through the program under test. Data
 * files are laid out by hand as header, records and end marker, while indexes and settings go
 * through the engine's and framework's own encoders. The writers share no state, so a test may
 * call them in whatever order suits it. What ties their output together is the record text:
 * record_keys repeats what write_data_file stores in character fields, so an index built from it
 * agrees with the data as long as the widths match.
 */
#include "main/screens/tests/database_files.h"

#include <fstream>

#include "engine/dbf_format.h"
#include "engine/file_io.h"
#include "engine/ndx_file.h"
#include "framework/settings_files.h"
#include "records/byte_order.h"

namespace qb::qxmain::testing {
namespace {

// The header takes 32 bytes, 32 more per field and one for the terminator: 65 bytes for one field,
// 129 for three. Bytes not set below stay zero.
std::string header_of(const TestDatabase& db, unsigned record_length) {
    unsigned header_length = 32 + 32 * static_cast<unsigned>(db.fields.size()) + 1;
    std::string header(header_length, '\0');
    header[0] = static_cast<char>(db.version);
    header[1] = static_cast<char>(db.year);
    header[2] = static_cast<char>(db.month);
    header[3] = static_cast<char>(db.day);
    put_u32(bytes_of(header), engine::dbf::kOffCount, db.records);
    put_u16(bytes_of(header), engine::dbf::kOffHeaderLength,
            static_cast<std::uint16_t>(header_length));
    put_u16(bytes_of(header), engine::dbf::kOffRecordLength,
            static_cast<std::uint16_t>(record_length));
    for (std::size_t i = 0; i < db.fields.size(); ++i) {
        const TestField& field = db.fields[i];
        std::size_t at = 32 + 32 * i;
        // At most ten bytes are copied, so a zero still ends the name before the type at offset
        // 11. Both lengths are equal, which keeps replace from shifting the bytes behind it.
        header.replace(at, std::min<std::size_t>(field.name.size(), 10), field.name.substr(0, 10));
        header[at + 11] = field.type;
        header[at + 16] = static_cast<char>(field.width);
        header[at + 17] = static_cast<char>(field.decimals);
    }
    header[header_length - 1] = 0x0D;
    return header;
}

}  // namespace

void write_data_file(const std::filesystem::path& folder, const TestDatabase& db) {
    // Starts at 1 for the deletion flag ahead of the fields, so the default ten-byte field gives a
    // record of 11.
    unsigned record_length = 1;
    for (const TestField& field : db.fields) record_length += field.width;
    std::ofstream out(folder / (db.name + ".DBF"), std::ios::binary | std::ios::trunc);
    out << header_of(db, record_length);
    // Reused for every record: the loop overwrites the fields completely, and byte 0 stays blank,
    // which marks the record as not deleted.
    std::string record(record_length, ' ');
    for (std::uint32_t rec = 1; rec <= db.records; ++rec) {
        std::string text = "R" + std::to_string(rec);
        std::size_t at = 1;
        for (const TestField& field : db.fields) {
            std::string value = field.type == 'C' ? text : std::string(field.width, ' ');
            // Pads or cuts to the field: record 3 in a field of width 5 becomes "R3" and three
            // blanks.
            value.resize(field.width, ' ');
            record.replace(at, field.width, value);
            at += field.width;
        }
        out << record;
    }
    out << '\x1A';
}

void write_index_file(const std::filesystem::path& folder, const std::string& name,
                      const std::string& expression, std::uint16_t key_length,
                      const std::vector<std::string>& keys) {
    std::unique_ptr<engine::File> file;
    engine::open_posix_file((folder / (name + ".NDX")).string(), true, true, &file);
    engine::IndexInfo info;
    info.expression = expression;
    info.key_length = key_length;
    std::unique_ptr<engine::NdxFile> index;
    engine::NdxFile::create(std::move(file), info, &index);
    // Record numbers start at 1, hence i + 1.
    for (std::size_t i = 0; i < keys.size(); ++i)
        index->insert(keys[i], static_cast<std::uint32_t>(i + 1));
    index->commit();
}

// Joins one padded copy per width, so record 2 with widths 12 and 12 gives a 24-byte key with "R2"
// at offsets 0 and 12.
std::vector<std::string> record_keys(std::uint32_t records,
                                     const std::vector<std::size_t>& widths) {
    std::vector<std::string> keys;
    for (std::uint32_t rec = 1; rec <= records; ++rec) {
        std::string key;
        for (std::size_t width : widths) {
            std::string text = "R" + std::to_string(rec);
            text.resize(width, ' ');
            key += text;
        }
        keys.push_back(key);
    }
    return keys;
}

void write_settings_file(const std::filesystem::path& folder, const std::string& name,
                         const std::vector<std::string>& index_names, int primary_index,
                         const std::vector<std::uint16_t>& index_flags) {
    ColourTable colours{};
    colours.screen.normal = {7, 0};
    colours.alternate.normal = {7, 0};
    colours.message.normal = {15, 0};
    colours.value = 11;
    colours.key = 3;
    colours.bar = 6;
    framework::DrfRecord drf = framework::default_drf(colours, {1987, 6, 9, 0, 0, 0, 0});
    // Names beyond the record's capacity are dropped, and an index without a given flag keeps the
    // one from default_drf.
    for (std::size_t k = 0; k < index_names.size() && k < drf.index_names.size(); ++k) {
        drf.index_names[k] = index_names[k];
        if (k < index_flags.size()) drf.index_flags[k] = index_flags[k];
    }
    drf.primary_index = static_cast<std::int16_t>(primary_index);
    framework::SettingsRecord bytes{};
    // Blanks go in before encoding, so bytes that encode_drf does not set are spaces rather than
    // zeros.
    bytes.fill(' ');
    framework::encode_drf(drf, &bytes);
    std::ofstream out(folder / (name + ".DRF"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Binary mode and the string's own length keep zero bytes and line ends exactly as given.
void write_text_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace qb::qxmain::testing
