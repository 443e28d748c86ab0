// The file manager tests' session: a file manager over a temporary folder, with the people data
// file and its name index as the tests drive them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/file_manager.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine::testing {

// A file manager over a temporary folder with PEOPLE.DBF and NAME.NDX, as the tests drive it.
// files: how it reaches the host's files (a FaultyFileSystem to make writes fail).
struct FmSession {
    TempDir dir;
    MapFarMemory far;
    ResidentArea resident;
    FileSystem& files;
    std::unique_ptr<FileManager> fm;
    std::uint16_t record = 0;
    std::uint16_t key = 0;

    explicit FmSession(FileSystem& host_files = posix_file_system())
        : files(host_files), fm(std::make_unique<FileManager>(resident.span(), far, files)) {}

    // PEOPLE.DBF: NAME C(20), AGE N(3,0), NOTES M; open as data file 0 with a record buffer.
    void open_people() {
        ASSERT_TRUE(create_dbf(dir.file("PEOPLE.DBF"),
                               {{"NAME", 'C', 20, 0}, {"AGE", 'N', 3, 0}, {"NOTES", 'M', 10, 0}}));
        ASSERT_EQ(fm->open_data(0, dir.file("PEOPLE.DBF")), kFmOk);
        record = far.allocate(33);
        ASSERT_EQ(fm->set_record_buffer(0, record), kFmOk);
    }
    std::uint16_t append(const std::string& name, int age) {
        std::string image = name;
        image.resize(20, ' ');
        std::string number = std::to_string(age);
        image += std::string(3 - number.size(), ' ') + number + std::string(10, ' ');
        far.put(record, image);
        std::uint16_t rec = 0;
        EXPECT_EQ(fm->append_record(0, &rec), kFmOk);
        return rec;
    }
    void create_name_index() {
        ASSERT_TRUE(create_ndx(dir.file("NAME.NDX"), KeyType::character, 20, "NAME"));
    }
    // Opens NAME.NDX in slot 0 with a key buffer; the open's status (its detail in open_detail).
    std::uint16_t open_detail = 0;
    std::uint16_t open_name_index_only() {
        std::uint16_t status = fm->open_index(0, dir.file("NAME.NDX"));
        open_detail = fm->error_detail();
        if (key == 0) key = far.allocate(20);
        fm->set_key_buffer(0, key);
        return status;
    }
    void open_name_index() {
        create_name_index();
        ASSERT_EQ(open_name_index_only(), kFmOk);
    }
    void load_key(const std::string& name) {
        std::string padded = name;
        padded.resize(20, ' ');
        far.put(key, padded);
    }
    std::uint16_t insert(const std::string& name, std::uint16_t rec) {
        load_key(name);
        return fm->index_insert(0, rec);
    }
    void exec_next_program() {
        fm->prepare_handover();
        fm = std::make_unique<FileManager>(resident.span(), far, files);
    }
};

}  // namespace qb::engine::testing
