// What a killed append leaves past the records: the next open for writing cuts it, so that the
// engine and other readers, which go by the count or read to the end of the file, all list the
// same records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/detail_codes.h"
#include "engine/file_manager.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

std::vector<std::string> run_readers(const std::string& path) {
    std::string command =
        "/usr/bin/python3 " + std::string(QB_INTEROP_DIR) + "/list_records.py '" + path + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

bool readers_installed() {
    return std::system("/usr/bin/python3 -c 'import dbf, dbfread' 2>/dev/null") == 0;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file of records R1..R3 as the engine writes it, then reshaped by `damage`.
std::string written_file(const std::string& path) {
    EXPECT_TRUE(testing::create_dbf(path, {{"NAME", 'C', 8, 0}}));
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    EXPECT_TRUE(open_posix_file(path, true, false, &file).ok());
    EXPECT_TRUE(DbfFile::open(std::move(file), true, &dbf).ok());
    for (const char* name : {"R1      ", "R2      ", "R3      "}) {
        std::uint32_t rec = 0;
        EXPECT_TRUE(
            dbf->append_record(Bytes(reinterpret_cast<const std::uint8_t*>(name), 8), &rec).ok());
    }
    dbf.reset();
    return file_bytes(path);
}

TEST(DbfTail, OpeningForWritingCutsWhatLiesPastTheCountForEveryReader) {
    if (!readers_installed()) GTEST_SKIP() << "python3-dbf and python3-dbfread are not installed";
    struct Case {
        const char* what;
        std::string (*damage)(std::string whole);  // from R1..R3 + end mark
        std::uint16_t warning;
    };
    const Case cases[] = {
        {"a whole record the count never took in, then the end mark",
         [](std::string whole) {
             whole.pop_back();
             return whole + " UNCOUNT " + "\x1a";
         },
         kDetailCountMismatch},
        {"a torn half record",
         [](std::string whole) {
             whole.pop_back();
             return whole + " TOR";
         },
         kDetailLooseEnd},
        {"a whole record and a torn one, no end mark",
         [](std::string whole) {
             whole.pop_back();
             return whole + " UNCOUNT  TORN";
         },
         kDetailCountMismatch},
        {"a count beyond the records",
         [](std::string whole) {
             whole[4] = 4;
             whole.pop_back();
             return whole + " TORN";
         },
         kDetailCountMismatch},
    };
    testing::TempDir dir;
    const std::string path = dir.file("TAIL.DBF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = written_file(path);
        const std::string damaged = c.damage(whole);
        put_file(path, damaged);

        // Opened for reading only, the file is left as it is.
        testing::MapFarMemory far;
        auto resident = std::make_unique<testing::ResidentArea>();
        {
            std::unique_ptr<File> file;
            std::unique_ptr<DbfFile> dbf;
            ASSERT_TRUE(open_posix_file(path, false, false, &file).ok());
            ASSERT_TRUE(DbfFile::open(std::move(file), false, &dbf).ok());
            EXPECT_EQ(dbf->record_count(), 3u);
            EXPECT_EQ(dbf->warning(), c.warning);
        }
        EXPECT_EQ(file_bytes(path), damaged);

        // The next open for writing repairs it, through the file manager as a session opens it.
        {
            FileManager fm(resident->span(), far);
            ASSERT_EQ(fm.open_data(0, path), kFmOk);
            std::uint16_t count = 0;
            ASSERT_EQ(fm.record_count(0, &count), kFmOk);
            EXPECT_EQ(count, 3);
            fm.shutdown();
        }
        EXPECT_EQ(file_bytes(path), whole);
        const std::vector<std::string> expected = {"dbfread 3 R1,R2,R3", "dbf 3 R1,R2,R3"};
        EXPECT_EQ(run_readers(path), expected);
    }
}

}  // namespace
}  // namespace qb::engine
