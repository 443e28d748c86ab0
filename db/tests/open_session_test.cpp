// Opening a database from the Database Directory in a headless session.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/dbf_format.h"
#include "records/byte_order.h"
#include "tests/session_helper.h"

namespace {

namespace fs = std::filesystem;

// A data file with one character field NAME (width 10) and `records` records.  Version 0x83
// announces a memo file.
std::string data_file(std::uint8_t version, int records) {
    std::string bytes(32, '\0');
    bytes[0] = static_cast<char>(version);
    bytes[1] = 126;  // 2026-01-15
    bytes[2] = 1;
    bytes[3] = 15;
    qb::put_u32(qb::bytes_of(bytes), qb::engine::dbf::kOffCount,
                static_cast<std::uint32_t>(records));
    qb::put_u16(qb::bytes_of(bytes), qb::engine::dbf::kOffHeaderLength, 32 + 32 + 1);
    qb::put_u16(qb::bytes_of(bytes), qb::engine::dbf::kOffRecordLength, 11);
    std::string field(32, '\0');
    field.replace(0, 4, "NAME");
    field[11] = 'C';
    field[16] = 10;
    bytes += field + "\r";
    for (int i = 0; i < records; ++i) {
        std::string name = "RECORD " + std::to_string(i + 1);
        name.resize(10, ' ');
        bytes += " " + name;  // the deletion flag, then the field
    }
    return bytes + "\x1a";
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Enter on the highlighted name (not typed entry, which clears the rows itself): the message
// must not be mixed with the directory's key legend that row 25 still held.
TEST(OpenSession, FailedOpenMessagesReplaceTheDirectoryLegend) {
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"cut header", data_file(3, 2).substr(0, 40), "CUT is not a QUILLBASE data file!"},
        {"memo file missing", data_file(0x83, 2), "Unable to open Memo file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qb::testing::Session s;
        s.write_file("CUT.DBF", c.file);
        s.type("<Enter>");
        const qb::testing::SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_EQ(trimmed(r.row(24)), c.message);
        EXPECT_EQ(trimmed(r.row(25)), "Press Enter to Continue");
    }
}

// A database on a read-only drive opens; its missing settings file is not created there.
TEST(OpenSession, ReadOnlyDriveGetsNoSettingsFile) {
    qb::testing::Session s;
    const fs::path folder = s.root() / "ro";
    fs::create_directories(folder);
    std::ofstream(folder / "RODB.DBF", std::ios::binary) << data_file(3, 3);
    s.option("--drive").option("D=" + folder.string() + ":ro");
    s.type("<F4>d<F10><Enter>");  // from the "No Database Files!" notice of the empty drive C:
    const qb::testing::SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.row(3).find("D:RODB"), std::string::npos) << r.screen_text();
    EXPECT_NE(r.row(4).find("Records On File   : 3"), std::string::npos) << r.screen_text();
    EXPECT_FALSE(fs::exists(folder / "RODB.DRF"));
}

}  // namespace
