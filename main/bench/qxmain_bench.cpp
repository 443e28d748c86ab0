// qxmain_bench: the database work QXMAIN does before the user sees a screen.
//   scan   the Database Directory's scan of a data folder holding 200 and 1 000 databases, plus
//          the header peek of one detailed page (16 data files)
//   open   opening a database of 65 535 records with five indexes (the whole open sequence:
//          data file, field table, settings, five indexes with their key expressions compiled)
// Usage: qxmain_bench [DIR] (default /tmp).  Prints the mean time of each task in milliseconds.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "db/database_open.h"
#include "db/file_manager.h"
#include "db/status_check.h"
#include "engine/file_io.h"
#include "engine/ndx_file.h"
#include "main/logic/dbf_peek.h"
#include "main/logic/side_files.h"
#include "main/screens/dos_services.h"
#include "main/screens/tests/database_files.h"
#include "platform/dos_files.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"
#include "platform/session.h"

namespace qb::qxmain {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::TestDatabase;

// The largest count that fits in 16 bits.
constexpr int kRecords = 65535;
constexpr int kIndexes = 5;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Points drive C and the session's data location at `root`. Both are process-wide, so each task
// calls this for its own folder before it opens anything, and the last call wins.
void map_drive_c(const fs::path& root) {
    platform::PlatformConfig& config = platform::platform_config();
    config.drives[0].letter = 'C';
    config.drives[0].host_root = root.string();
    config.current_drive = 'C';
    config.headless = 1;
    SessionRecord& s = platform::session();
    s.data_drive = "C:";
    s.data_dir = "\\";
}

// Writes the databases first, then times rounds that each open the folder, list the names and peek
// at 16 headers. Returns the mean milliseconds per round.
double bench_scan(const fs::path& root, PlatformDos& dos, int databases) {
    fs::path folder = root / ("scan" + std::to_string(databases));
    fs::create_directories(folder);
    for (int i = 0; i < databases; ++i) {
        // Counting from 1000 keeps the names the same length: DB1000 to DB1199 for 200 databases,
        // up to DB1999 for 1000.
        testing::write_data_file(folder, {.name = "DB" + std::to_string(1000 + i), .records = 10});
        testing::write_settings_file(folder, "DB" + std::to_string(1000 + i), {}, 0);
    }
    map_drive_c(folder);
    constexpr int kRounds = 50;
    std::size_t found = 0;
    // Started after the files are written, so building them is not counted.
    Clock::time_point start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<DataFolder> data = dos.open_data_folder("C:", "\\");
        std::vector<std::string> names = scan_database_names(*data);
        // Takes the first 16 names without checking the count, so `databases` must be at least 16;
        // main passes 200 and 1000.
        for (int k = 0; k < 16; ++k) {
            std::string head;
            data->read_head(names[k] + ".DBF", kDbfPeekBytes, &head);
            detail_texts(
                peek_dbf_header({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()}));
        }
        found = names.size();
    }
    double mean = ms_since(start) / kRounds;
    std::printf("scan    %d databases, %zu listed, %.3f ms per scan and detailed page\n", databases,
                found, mean);
    return mean;
}

// Writes the data file, then five indexes BIGX1 to BIGX5, and last the settings file that lists
// them, which needs the names gathered in the loop.
void build_big_database(const fs::path& folder) {
    fs::create_directories(folder);
    TestDatabase db{.name = "BIG", .records = kRecords};
    db.fields = {{"LAST", 'C', 20, 0},
                 {"FIRST", 'C', 15, 0},
                 {"CITY", 'C', 20, 0},
                 {"ZIP", 'C', 5, 0},
                 {"PHONE", 'C', 12, 0}};
    testing::write_data_file(folder, db);
    const char* expressions[kIndexes] = {"LAST", "UPPER(FIRST)", "CITY+ZIP", "ZIP", "PHONE"};
    // Each length must equal the width of its expression's result: CITY+ZIP is 20 + 5 = 25, the
    // sum of its entry in `widths`.
    const std::uint16_t lengths[kIndexes] = {20, 15, 25, 5, 12};
    // Each record's key as its expression gives it (the open checks the last record's).
    const std::vector<std::size_t> widths[kIndexes] = {{20}, {15}, {20, 5}, {5}, {12}};
    std::vector<std::string> names;
    for (int k = 0; k < kIndexes; ++k) {
        std::string name = "BIGX" + std::to_string(k + 1);
        names.push_back(name);
        std::unique_ptr<engine::File> file;
        engine::open_posix_file((folder / (name + ".NDX")).string(), true, true, &file);
        std::unique_ptr<engine::NdxFile> index;
        engine::NdxFile::create(std::move(file),
                                {expressions[k], engine::KeyType::character, lengths[k], false},
                                &index);
        const std::vector<std::string> keys = testing::record_keys(kRecords, widths[k]);
        std::uint32_t rec = 0;
        // Keys come in record order and record numbers start at 1, so the first key belongs to
        // record 1.
        for (const std::string& key : keys) index->insert(key, ++rec);
        index->commit();
    }
    testing::write_settings_file(folder, "BIG", names, 1);
}

double bench_open(const fs::path& root) {
    fs::path folder = root / "open";
    build_big_database(folder);
    map_drive_c(folder);
    constexpr int kRounds = 20;
    // The open takes no argument; it finds the database through the session's name and data
    // location.
    platform::session().database.name = "BIG";
    // One open outside the timing shows that the database can be opened at all. The timed rounds
    // then start with it already open.
    if (!db::open_database()) {
        std::printf("open    FAILED\n");
        return -1;
    }
    Clock::time_point start = Clock::now();
    for (int round = 0; round < kRounds; ++round) db::open_database();
    double mean = ms_since(start) / kRounds;
    // Printed before the close, while the session still describes the open database.
    std::printf("open    %u records, %u indexes, %.3f ms per open\n",
                platform::session().database.record_count, platform::session().database.index_count,
                mean);
    db::close_database();
    return mean;
}

}  // namespace
}  // namespace qb::qxmain

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Everything is written below a subfolder of its own, so the removal further down cannot touch
    // other files in DIR.
    fs::path root = fs::path(argc > 1 ? argv[1] : "/tmp") / "qxmain-bench";
    std::string error;
    // Comes first because the drive map and session written by the tasks need the machine block.
    if (!qb::platform::create_machine_block(&error)) {
        std::fprintf(stderr, "qxmain_bench: %s\n", error.c_str());
        return 2;
    }
    // Static because the installed services are kept by pointer and must outlive every call made
    // through them.
    static qb::qxmain::PlatformDos dos;
    qb::qxmain::install_dos_services(&dos);
    qb::db::fm_set_name_resolver(&qb::platform::dos_host_name);
    qb::db::set_program_kind(qb::db::ProgramKind::main);
    for (int databases : {200, 1000}) {
        // Databases left from an earlier run would otherwise be listed too and distort the count
        // and the time.
        fs::remove_all(root / ("scan" + std::to_string(databases)));
        qb::qxmain::bench_scan(root, dos, databases);
    }
    qb::qxmain::bench_open(root);
    return 0;
}
