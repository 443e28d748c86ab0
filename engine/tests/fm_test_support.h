// Helpers for file manager tests: far memory as a map of byte blocks, a temporary folder, and
// new data files written through the engine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/far_memory_access.h"
#include "engine/file_manager.h"
#include "engine/ndx_file.h"

namespace qb::engine::testing {

class MapFarMemory final : public FarMemoryAccess {
  public:
    std::uint16_t allocate(std::size_t bytes) {
        blocks_[next_].assign(bytes, 0);
        return next_++;
    }
    MutableBytes block(std::uint16_t segment) override {
        auto it = blocks_.find(segment);
        if (it == blocks_.end()) return {};
        return it->second;
    }
    std::string text(std::uint16_t segment, std::size_t length) {
        auto bytes = block(segment);
        return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    }
    void put(std::uint16_t segment, const std::string& text) {
        auto bytes = block(segment);
        std::copy(text.begin(), text.end(), bytes.begin());
    }

  private:
    std::map<std::uint16_t, std::vector<std::uint8_t>> blocks_;
    std::uint16_t next_ = 0x1000;
};

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& base = "/tmp") {
        std::string pattern = base + "/qb_engine_XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline bool create_dbf(const std::string& path, const std::vector<DbfField>& fields) {
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    return open_posix_file(path, true, true, &file).ok() &&
           DbfFile::create(std::move(file), fields, &dbf).ok();
}

inline bool create_ndx(const std::string& path, KeyType type, std::uint16_t length,
                       const std::string& expression) {
    std::unique_ptr<File> file;
    std::unique_ptr<NdxFile> ndx;
    IndexInfo info;
    info.expression = expression;
    info.type = type;
    info.key_length = length;
    return open_posix_file(path, true, true, &file).ok() &&
           NdxFile::create(std::move(file), info, &ndx).ok();
}

// The resident area as the machine block provides it: 64 KiB, suitably aligned.
struct ResidentArea {
    alignas(16) std::uint8_t bytes[64 * 1024] = {};
    MutableBytes span() { return MutableBytes(bytes, sizeof bytes); }
};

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
