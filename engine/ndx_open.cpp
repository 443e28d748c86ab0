#include "engine/ndx_open.h"

#include "engine/detail_codes.h"
#include "engine/ndx_journal.h"

namespace qb::engine {
namespace {

Status open_journal(const std::string& index_path, bool writable, std::unique_ptr<File>* out) {
    std::string path = ndx_journal_path(index_path);
    if (!writable) {
        Status s = open_posix_file(path, false, false, out);
        return s.ok() || s.detail == kDetailFileNotFound ? Status::success() : s;
    }
    // Make sure it exists without truncating it, then open it as a File that owns its descriptor.
    int fd = -1;
    if (Status s = open_or_create_posix_descriptor(path, &fd); !s.ok()) return s;
    close_descriptor(fd);
    return open_posix_file(path, true, false, out);
}

}  // namespace

Status open_index_path(const std::string& path, bool writable, std::unique_ptr<NdxFile>* out) {
    std::unique_ptr<File> file, journal;
    if (Status s = open_posix_file(path, writable, false, &file); !s.ok()) return s;
    if (Status s = open_journal(path, writable, &journal); !s.ok()) return s;
    return NdxFile::open(std::move(file), std::move(journal), writable, out);
}

Status create_index_path(const std::string& path, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out) {
    std::unique_ptr<File> file, journal;
    if (Status s = open_posix_file(path, true, true, &file); !s.ok()) return s;
    if (Status s = open_journal(path, true, &journal); !s.ok()) return s;
    return NdxFile::create(std::move(file), std::move(journal), info, out);
}

}  // namespace qb::engine
