// Host files read through their mapping: what a read returns after our own writes and after
// another handle grew, changed or cut the file; and memo texts read back through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/file_io.h"
#include "engine/tests/fm_test_support.h"

namespace qb::engine {
namespace {

constexpr std::size_t kBig = 256 * 1024;  // large enough to be read through a mapping

std::string pattern(std::size_t length, char seed) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i % 23);
    return bytes;
}

std::string read(File& file, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t got = 0;
    EXPECT_TRUE(file.read_at(offset, bytes.data(), length, &got).ok());
    bytes.resize(got);
    return bytes;
}

void write(File& file, std::uint64_t offset, const std::string& bytes) {
    ASSERT_TRUE(file.write_at(offset, bytes.data(), bytes.size()).ok());
}

Bytes as_bytes(const std::string& text) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Record `rec` as read_record gives it (width bytes), its deletion flag in *deleted.
std::string read_image(DbfFile& dbf, std::uint32_t rec, std::size_t width, bool* deleted) {
    std::string image(width, '\0');
    EXPECT_TRUE(
        dbf.read_record(rec,
                        MutableBytes(reinterpret_cast<std::uint8_t*>(image.data()), image.size()),
                        deleted)
            .ok())
        << rec;
    return image;
}

// A data file NAME of `count` records of one 99-byte field (model holds them), opened again at
// that size so that it is read through its mapping.
void mapped_file_of_99(testing::TempDir& dir, const std::string& name, std::uint32_t count,
                       std::vector<std::string>* model, std::unique_ptr<DbfFile>* dbf) {
    std::unique_ptr<File> file;
    ASSERT_TRUE(open_posix_file(dir.file(name), true, true, &file).ok());
    ASSERT_TRUE(DbfFile::create(std::move(file), {{"TEXT", 'C', 99, 0}}, dbf).ok());
    for (std::uint32_t i = 0; i < count; ++i) {
        model->push_back(pattern(99, static_cast<char>('A' + i % 26)));
        std::uint32_t rec = 0;
        ASSERT_TRUE((*dbf)->append_record(as_bytes(model->back()), &rec).ok());
    }
    ASSERT_TRUE((*dbf)->flush().ok());
    dbf->reset();
    ASSERT_TRUE(open_posix_file(dir.file(name), true, false, &file).ok());
    ASSERT_TRUE(DbfFile::open(std::move(file), true, dbf).ok());
}

TEST(PosixFile, MappedReadsSeeEveryChangeToTheFile) {
    // Each case: a change made through `reader` itself or through a second handle, after the
    // reader has read (and so mapped) the file; then what the reader must read.
    struct Case {
        const char* what;
        bool own;  // the change goes through the reader's own handle
        void (*change)(File& file);
        std::uint64_t offset;
        std::string expected;
    };
    const std::string middle = pattern(300, 'a');
    const std::string tail = pattern(kBig, 'k');  // grows the file by as much again
    const Case cases[] = {
        {"own write in place", true, [](File& f) { write(f, 70000, pattern(300, 'a')); }, 70000,
         middle},
        {"own append", true, [](File& f) { write(f, kBig, pattern(kBig, 'k')); }, kBig + 1000,
         tail.substr(1000, 500)},
        {"another handle writes in place", false,
         [](File& f) { write(f, 70000, pattern(300, 'a')); }, 70000, middle},
        {"another handle appends a little", false, [](File& f) { write(f, kBig, "MORE"); }, kBig,
         "MORE"},
        {"another handle appends much", false, [](File& f) { write(f, kBig, pattern(kBig, 'k')); },
         kBig + 1000, tail.substr(1000, 500)},
        {"another handle cuts the file", false, [](File& f) { ASSERT_TRUE(f.truncate(1000).ok()); },
         70000, ""},
        {"own cut", true, [](File& f) { ASSERT_TRUE(f.truncate(1000).ok()); }, 70000, ""},
        {"another handle cuts it and writes it anew", false,
         [](File& f) {
             ASSERT_TRUE(f.truncate(0).ok());
             write(f, 0, pattern(kBig, 'z'));
         },
         70000, pattern(kBig, 'z').substr(70000, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        std::unique_ptr<File> reader, other;
        ASSERT_TRUE(open_posix_file(dir.file("DATA"), true, true, &reader).ok());
        write(*reader, 0, pattern(kBig, 'A'));
        ASSERT_EQ(read(*reader, 69000, 2000), pattern(kBig, 'A').substr(69000, 2000));
        ASSERT_TRUE(open_posix_file(dir.file("DATA"), true, false, &other).ok());
        c.change(c.own ? *reader : *other);
        EXPECT_EQ(read(*reader, c.offset, c.expected.empty() ? 500 : c.expected.size()),
                  c.expected);
        // What lies before any change is still read right.
        EXPECT_EQ(read(*reader, 10, 100), read(*other, 10, 100));
    }
}

// Every length a read copies from the mapping (short ones byte by byte, then sixteen and
// thirty-two at a time, long ones as one move), at the start, across a page and at the end.
TEST(PosixFile, MappedCopiesOfEveryLengthGiveTheFilesBytes) {
    testing::TempDir dir;
    std::unique_ptr<File> file;
    ASSERT_TRUE(open_posix_file(dir.file("DATA"), true, true, &file).ok());
    const std::string bytes = pattern(kBig, 'A');
    write(*file, 0, bytes);
    ASSERT_EQ(read(*file, 0, 10), bytes.substr(0, 10));  // maps the file
    ASSERT_TRUE(file->reads_from_memory());
    for (std::size_t length = 0; length <= 600; ++length) {
        for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{4093}, kBig - length}) {
            std::string out(length + 2, '#');
            ASSERT_TRUE(file->copy_in_memory(offset, out.data() + 1, length));
            EXPECT_EQ(out, '#' + bytes.substr(offset, length) + '#') << length << " at " << offset;
        }
    }
    std::string past(2, '\0');
    EXPECT_FALSE(file->copy_in_memory(kBig - 1, past.data(), 2));  // beyond the end
}

TEST(DbtFile, TextsReadBackAsWrittenThroughTheMappedFile) {
    testing::TempDir dir;
    std::unique_ptr<File> file, second_file;
    std::unique_ptr<DbtFile> dbt, second;
    ASSERT_TRUE(open_posix_file(dir.file("M.DBT"), true, true, &file).ok());
    ASSERT_TRUE(DbtFile::create(std::move(file), &dbt).ok());
    // A reader opened before the texts were written: it must see what the writer appends.
    ASSERT_TRUE(open_posix_file(dir.file("M.DBT"), false, false, &second_file).ok());
    ASSERT_TRUE(DbtFile::open(std::move(second_file), false, &second).ok());
    std::vector<std::pair<std::string, std::string>> written;  // reference, text
    auto store = [&](const std::string& text) {
        std::string reference;
        ASSERT_TRUE(
            dbt->write(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                       &reference)
                .ok());
        written.emplace_back(reference, text);
    };
    auto check_all = [&](DbtFile& from, const char* when) {
        SCOPED_TRACE(when);
        std::vector<std::uint8_t> buffer(kMemoBufferBytes);
        for (const auto& [reference, text] : written) {
            std::size_t length = 0;
            ASSERT_TRUE(from.read(reference, buffer, &length).ok()) << reference;
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(length)), text)
                << reference;
        }
    };
    // Short texts, texts just past the first piece read, and texts of several blocks.
    for (int i = 0; i < 300; ++i) {
        store(i % 3 == 0   ? "note " + std::to_string(i)
              : i % 3 == 1 ? pattern(128 + static_cast<std::size_t>(i % 5), 'a')
                           : pattern(1500 + static_cast<std::size_t>(i), 'A'));
    }
    check_all(*dbt, "by the writer");
    check_all(*second, "by the reader opened before");
    for (int i = 0; i < 5; ++i) store("appended after reading " + std::to_string(i));
    check_all(*dbt, "by the writer, after more texts");
    check_all(*second, "by the reader, after more texts");
}

TEST(DbfFile, RecordsReadBackAsWrittenThroughTheMappedFile) {
    testing::TempDir dir;
    std::unique_ptr<File> file;
    std::unique_ptr<DbfFile> dbf;
    ASSERT_TRUE(open_posix_file(dir.file("D.DBF"), true, true, &file).ok());
    ASSERT_TRUE(
        DbfFile::create(std::move(file), {{"TEXT", 'C', 250, 0}, {"MORE", 'C', 250, 0}}, &dbf)
            .ok());
    std::vector<std::string> model;
    auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            model.push_back(pattern(500, static_cast<char>('A' + model.size() % 26)));
            std::uint32_t rec = 0;
            ASSERT_TRUE(dbf->append_record(as_bytes(model.back()), &rec).ok());
        }
        ASSERT_TRUE(dbf->flush().ok());
    };
    auto check_all = [&](const char* when) {
        SCOPED_TRACE(when);
        std::string image(500, '\0');
        bool deleted = false;
        for (std::uint32_t rec = static_cast<std::uint32_t>(model.size()); rec >= 1; --rec) {
            ASSERT_TRUE(dbf->read_record(rec,
                                         MutableBytes(reinterpret_cast<std::uint8_t*>(image.data()),
                                                      image.size()),
                                         &deleted)
                            .ok());
            EXPECT_EQ(image, model[rec - 1]) << rec;
        }
    };
    append(300);  // 150 KiB: read through the mapping
    check_all("as appended");
    for (std::uint32_t rec : {1u, 150u, 300u}) {
        model[rec - 1] = pattern(500, 'z');
        ASSERT_TRUE(dbf->write_record(rec, as_bytes(model[rec - 1])).ok());
    }
    check_all("after changes in place");
    append(200);  // past the end of the mapping
    check_all("after appends past the mapped end");
}

// A scan in record order copies the records ahead of it in one read: a record changed, deleted or
// appended while the scan runs reads as it is when the scan reaches it, either way.
TEST(DbfFile, AScanInRecordOrderSeesChangesMadeAheadOfIt) {
    testing::TempDir dir;
    std::vector<std::string> model;
    std::unique_ptr<DbfFile> dbf;
    mapped_file_of_99(dir, "S.DBF", 3000, &model, &dbf);  // 300 KiB
    if (HasFatalFailure()) return;
    std::vector<bool> gone(model.size(), false);
    auto append = [&](char seed) {
        model.push_back(pattern(99, seed));
        gone.push_back(false);
        std::uint32_t rec = 0;
        ASSERT_TRUE(dbf->append_record(as_bytes(model.back()), &rec).ok());
    };
    auto read = [&](std::uint32_t rec) {
        bool deleted = false;
        EXPECT_EQ(read_image(*dbf, rec, 99, &deleted), model[rec - 1]) << rec;
        EXPECT_EQ(deleted, gone[rec - 1]) << rec;
    };
    // Every 97th record the scan changes the record 5 ahead, deletes the one 9 ahead, and (going
    // forward) appends one that it reaches at the end.
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        const auto count = static_cast<std::uint32_t>(model.size());
        for (std::uint32_t step = 1; step <= count; ++step) {
            const std::uint32_t rec = forward ? step : count + 1 - step;
            read(rec);
            if (step % 97 != 0) continue;
            const std::uint32_t changed = forward ? rec + 5 : rec - 5;
            const std::uint32_t deleted = forward ? rec + 9 : rec - 9;
            if (changed >= 1 && changed <= count) {
                model[changed - 1] = pattern(99, static_cast<char>('a' + step % 26));
                ASSERT_TRUE(dbf->write_record(changed, as_bytes(model[changed - 1])).ok());
            }
            if (deleted >= 1 && deleted <= count) {
                gone[deleted - 1] = !gone[deleted - 1];
                ASSERT_TRUE(dbf->set_deleted(deleted, gone[deleted - 1]).ok());
            }
            if (forward) append('0');
            if (forward && step % 3 == 0) {
                ASSERT_TRUE(dbf->flush().ok());
            }
        }
        if (forward) {
            for (auto rec = count + 1; rec <= model.size(); ++rec) read(rec);
        }
    }
}

// A run in index order reads records in any order, each after the read-ahead looked at it one
// step before.  Every read gives the record as it is: the one asked for, with our own changes
// made after the read-ahead looked, and with another handle's change to a record read before.
TEST(DbfFile, ReadsAfterTheReadAheadGiveTheRecordAsItIs) {
    testing::TempDir dir;
    constexpr std::uint32_t kCount = 3000;  // 300 KiB: read through the mapping
    std::vector<std::string> model;
    std::unique_ptr<DbfFile> dbf;
    mapped_file_of_99(dir, "R.DBF", kCount, &model, &dbf);
    if (HasFatalFailure()) return;
    std::unique_ptr<File> other;
    ASSERT_TRUE(open_posix_file(dir.file("R.DBF"), true, false, &other).ok());
    const std::string length_bytes = read(*other, 8, 2);  // the header's length, little-endian
    const std::uint64_t header = static_cast<std::uint8_t>(length_bytes[0]) +
                                 256u * static_cast<std::uint8_t>(length_bytes[1]);
    auto read_record = [&](std::uint32_t rec) {
        bool deleted = false;
        EXPECT_EQ(read_image(*dbf, rec, 99, &deleted), model[rec - 1]) << rec;
    };
    auto order = [](std::uint32_t step) { return (step * 1237) % kCount + 1; };  // scattered
    read_record(kCount);  // the first read maps the file
    for (std::uint32_t step = 0; step < kCount; ++step) {
        const std::uint32_t rec = order(step);
        const std::uint32_t next = order(step + 1);
        const std::uint8_t* ahead = dbf->peek_record(next);
        ASSERT_NE(ahead, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ahead) + 1, 99), model[next - 1]);
        if (step % 50 == 0) {  // our change to the record looked at ahead
            model[next - 1] = pattern(99, static_cast<char>('a' + step % 26));
            ASSERT_TRUE(dbf->write_record(next, as_bytes(model[next - 1])).ok());
        }
        read_record(rec);
        if (step % 37 == 0) {  // another program changes the record just read
            model[rec - 1] = pattern(99, static_cast<char>('0' + step % 10));
            write(*other, header + std::uint64_t{rec - 1} * 100 + 1, model[rec - 1]);
            read_record(rec);
        }
    }
}

}  // namespace
}  // namespace qb::engine
