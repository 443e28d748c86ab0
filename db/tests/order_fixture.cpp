/*
 * Builds a small database on the host disk with the engine's own data and index writers and opens
 * it through db::open_database. SetUp maps a temporary folder and fills the session with drives
 * and folders, so it has to run before open_database_with. That method writes the data file first,
 * then the indexes, whose keys are computed from the padded texts of the records, then the
 * settings file that names the indexes. The session and the program kind outlive a single test, so
 * TearDown resets the kind and closes the database before the folder is removed.
 */
#include "db/tests/order_fixture.h"

#include <fstream>
#include <sstream>

#include "db/database_open.h"
#include "db/file_manager.h"
#include "db/status_check.h"
#include "engine/dbf_file.h"
#include "engine/file_io.h"
#include "engine/ndx_file.h"
#include "expr/compiler.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "framework/settings_files.h"
#include "platform/dos_files.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef>& test_fields() {
    static const std::vector<FieldDef> fields = [] {
        std::vector<FieldDef> list(4);
        list[0].name = "NAME", list[0].type = 'C', list[0].width = 10;
        list[1].name = "AMOUNT", list[1].type = 'N', list[1].width = 7, list[1].decimals = 2;
        list[2].name = "SINCE", list[2].type = 'D', list[2].width = 8;
        list[3].name = "ACTIVE", list[3].type = 'L', list[3].width = 1;
        return list;
    }();
    return fields;
}

std::unique_ptr<engine::File> host_file(const fs::path& path) {
    std::unique_ptr<engine::File> file;
    EXPECT_TRUE(engine::open_posix_file(path.string(), true, true, &file).ok()) << path;
    return file;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The index's key of one record, computed by the evaluator over the record's stored texts.
std::string record_key(const TestIndex& index, const std::vector<std::string>& values) {
    const expr::CompiledFormula compiled = expr::compile_formula(index.expression, test_fields());
    EXPECT_EQ(compiled.error, 0) << index.expression;
    expr::TableEnvironment env;
    env.fields = test_fields();
    env.values = values;
    const expr::EvalResult result = evaluate_formula(compiled.code, env);
    // Character keys are cut or filled to the key length. Numeric and date keys both become the
    // engine's number key, which is why their length is given as 8 when the index is created.
    if (index.type == 'C') return padded(result.text.substr(0, index.key_length), index.key_length);
    return engine::numeric_key(result.number);
}

}  // namespace

void OrderTest::SetUp() {
    FrameworkTest::SetUp();
    root_ = map_test_drive("qb-order");
    fs::create_directories(root_ / "QB");
    platform::platform_config().program_dir = (root_ / "QB").string();
    db::fm_set_name_resolver(&platform::dos_host_name);
    SessionRecord& s = platform::session();
    s.data_drive = "C:";
    s.data_dir = "\\";
    s.program_drive = "C:";
    s.program_dir = "\\QB\\";
    s.display_type = 3;
    s.date_separator_field = "/";
    s.display_mode = 1;
    s.help_mode = 1;
    disk().present = {"QXMAIN"};
}

void OrderTest::TearDown() {
    // open_database_with leaves the program kind at search_print; it is put back before the close
    // so that the next test does not inherit it.
    db::set_program_kind(db::ProgramKind::main);
    db::close_database();
    fs::remove_all(root_);
    FrameworkTest::TearDown();
}

// ADAMS in records 3 and 6 gives equal keys, and BAKER has a blank date. Amounts are written
// right-aligned in 7 characters, because padded() adds its blanks on the right.
std::vector<TestRecord> OrderTest::six_records() {
    return {
        {{"SMITH", "  12.50", "19900115", "T"}, false},
        {{"JONES", "   3.00", "19851201", "F"}, true},
        {{"ADAMS", " 100.00", "19950601", "T"}, false},
        {{"BAKER", "   7.25", "        ", "F"}, false},
        {{"CLARK", "  50.00", "19880229", "T"}, true},
        {{"ADAMS", "   1.00", "20000101", "T"}, false},
    };
}

// The ASSERT macros leave just this method when they fail; the calling test runs on with whatever
// was set up by then.
void OrderTest::open_database_with(const std::vector<TestRecord>& records,
                                   const std::vector<TestIndex>& indexes, int primary) {
    std::vector<engine::DbfField> fields;
    for (const FieldDef& f : test_fields())
        fields.push_back({f.name.str(), f.type, f.width, f.decimals, 0});
    std::vector<std::vector<std::string>> stored;
    {
        // The block ends the writer's life before the database is opened, so the data file is not
        // held by two objects at once.
        std::unique_ptr<engine::DbfFile> dbf;
        ASSERT_TRUE(engine::DbfFile::create(host_file(root_ / "TEST.DBF"), fields, &dbf).ok());
        for (const TestRecord& record : records) {
            std::string image;
            std::vector<std::string> values;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // A record may give fewer values than there are fields; the rest becomes blanks.
                // The padded texts are kept because the index keys must come from what the data
                // file holds.
                values.push_back(
                    padded(i < record.values.size() ? record.values[i] : "", fields[i].width));
                image += values.back();
            }
            stored.push_back(values);
            std::uint32_t rec = 0;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
            ASSERT_TRUE(dbf->append_record({bytes, image.size()}, &rec).ok());
            if (record.deleted) {
                ASSERT_TRUE(dbf->set_deleted(rec, true).ok());
            }
        }
        ASSERT_TRUE(dbf->sync().ok());
    }
    for (const TestIndex& index : indexes) {
        engine::IndexInfo info;
        info.expression = index.expression;
        info.type = index.type == 'C'
                        ? engine::KeyType::character
                        : (index.type == 'N' ? engine::KeyType::numeric : engine::KeyType::date);
        info.key_length = index.type == 'C' ? index.key_length : 8;
        std::unique_ptr<engine::NdxFile> ndx;
        ASSERT_TRUE(
            engine::NdxFile::create(host_file(root_ / (index.file + ".NDX")), info, &ndx).ok());
        // Deleted records get a key as well, and equal keys go in by record number: ADAMS of
        // record 3 before that of record 6.
        for (std::size_t rec = 1; rec <= stored.size(); ++rec) {
            ASSERT_TRUE(
                ndx->insert(record_key(index, stored[rec - 1]), static_cast<std::uint32_t>(rec))
                    .ok());
        }
        ASSERT_TRUE(ndx->commit().ok());
    }
    framework::DrfRecord drf = framework::default_drf(platform::session().colours,
                                                      platform::DateTime{2026, 1, 15, 10, 0, 0, 0});
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        drf.index_names[i] = indexes[i].file;
        if (indexes[i].type == 'D') drf.index_flags[i] = kIndexDateKey;
    }
    drf.primary_index = static_cast<std::int16_t>(primary);
    framework::SettingsRecord bytes;
    bytes.fill(' ');
    framework::encode_drf(drf, &bytes);
    // The stream is a temporary and closes at the end of the statement, so the settings are
    // written out before the open reads them.
    std::ofstream(root_ / "TEST.DRF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    db::set_program_kind(db::ProgramKind::main);
    platform::session().database.name = "TEST";
    ASSERT_TRUE(db::open_database());
    // An index that cannot be opened is dropped while the open itself succeeds, so the count is
    // checked too.
    ASSERT_EQ(platform::session().database.index_count, indexes.size());
    db::set_program_kind(db::ProgramKind::search_print);
}

// Each number goes in as two bytes, low byte first, with the count ahead of the entries: {5, 3}
// becomes 02 00 05 00 03 00.
void OrderTest::write_search_list(const std::vector<std::uint16_t>& entries) const {
    std::string bytes;
    const auto put = [&](std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    put(static_cast<std::uint16_t>(entries.size()));
    for (std::uint16_t e : entries) put(e);
    std::ofstream(root_ / "TEST.SLT", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty text, not an error.
std::string OrderTest::read_data_file(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string OrderTest::screen_text() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += row_text(row) + "\n";
    return text;
}

}  // namespace qb::testing
