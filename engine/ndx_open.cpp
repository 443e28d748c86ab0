/*
 * Opens or creates an index by path and pairs it with the journal file beside it. find_ndx_journal
 * looks at the journal's name and reports a handle, a warning or neither in an NdxJournalSite;
 * path_journal turns that into the NdxJournal that NdxFile takes, with OwnedJournal owning the
 * handle. open_index_path also deals with a journal that proves stale once the index is open, by
 * renaming it or by reopening the index without one.
 */
#include "engine/ndx_open.h"

#include "engine/detail_codes.h"
#include "engine/ndx_journal.h"

namespace qb::engine {
namespace {

// A journal File that owns its handle and, once the index is done with it, deletes the journal
// if it is empty: tools leave no side file behind.
class OwnedJournal final : public File {
  public:
    // Takes over the handle. The File adopted with false does not own it, so the destructor has to
    // close it; files must outlive this object.
    OwnedJournal(FileSystem& files, std::string path, int handle)
        : files_(files),
          path_(std::move(path)),
          handle_(handle),
          inner_(files.adopt(handle, false)) {}
    ~OwnedJournal() override {
        // The order matters: the inner File goes while its handle is still valid, and the removal
        // needs the handle open, so closing comes last.
        inner_.reset();
        files_.remove_side_if_empty(path_, handle_);
        files_.close(handle_);
    }
    // A copy would close the same handle a second time.
    OwnedJournal(const OwnedJournal&) = delete;
    OwnedJournal& operator=(const OwnedJournal&) = delete;

    Status read_at(std::uint64_t offset, void* buffer, std::size_t length,
                   std::size_t* got) override {
        return inner_->read_at(offset, buffer, length, got);
    }
    Status write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        return inner_->write_at(offset, buffer, length);
    }
    Status size(std::uint64_t* bytes) override { return inner_->size(bytes); }
    Status truncate(std::uint64_t bytes) override { return inner_->truncate(bytes); }
    Status sync() override { return inner_->sync(); }

  private:
    FileSystem& files_;
    std::string path_;
    int handle_;
    std::unique_ptr<File> inner_;
};

// The journal of a path-named index, as NdxFile takes it.
NdxJournal path_journal(FileSystem& files, const std::string& index_path,
                        const NdxJournalSite& site) {
    std::string path = ndx_journal_path(index_path);
    NdxJournal journal;
    // From here on the OwnedJournal closes the handle, so the site's copy of it must not be closed
    // or used for a second journal.
    if (site.handle >= 0) journal.file = std::make_unique<OwnedJournal>(files, path, site.handle);
    if (site.warning == 0) {
        // The function may run long after this call returns, so it holds its own copy of the path;
        // files is held by reference and must still exist then.
        journal.create = [&files, path](std::unique_ptr<File>* out) {
            int handle = -1;
            if (Status s = files.create_side(path, &handle); !s.ok()) return s;
            *out = std::make_unique<OwnedJournal>(files, path, handle);
            return Status::success();
        };
    }
    return journal;
}

Status open_path(FileSystem& files, const std::string& path, bool writable,
                 std::unique_ptr<File>* out) {
    int handle = -1;
    if (Status s = files.open(path, writable, &handle); !s.ok()) return s;
    *out = files.adopt(handle, true);
    return Status::success();
}

}  // namespace

// On success a handle in out is open and belongs to the caller. A name taken by something else is
// a warning, not an error, so the index can still be opened.
Status find_ndx_journal(FileSystem& files, const std::string& index_path, bool writable,
                        NdxJournalSite* out) {
    *out = NdxJournalSite{};
    std::string path = ndx_journal_path(index_path);
    int handle = -1;
    Status status = files.open_side(path, writable, &handle);
    if (status.ok()) {
        bool ours = false;
        // The temporary File leaves the handle open when it goes, so the handle can be handed on
        // or closed below.
        status = ndx_journal_is_ours(*files.adopt(handle, false), &ours);
        if (status.ok() && ours) {
            out->handle = handle;
            return Status::success();
        }
        // Reached both when the check failed and when the file is not ours; either way nobody else
        // will close the handle.
        files.close(handle);
        if (!status.ok()) return status;
    } else if (status.detail == kDetailFileNotFound) {
        // The directory is asked only for a writable open; a read-only one gets neither can_create
        // nor a warning.
        out->can_create = writable && files.can_create_beside(path);
        if (writable && !out->can_create) out->warning = kDetailNoJournal;
        return Status::success();
    } else if (status.detail != kDetailNotSideFile) {
        return status;
    }
    // Not ours: never touched.  Read-only nothing is written, so nothing needs saying.
    if (writable) out->warning = kDetailJournalNameTaken;
    return Status::success();
}

// False means that the stale journal still holds its name; open_index_path then has to do without
// a journal.
bool set_aside_ndx_journal(FileSystem& files, const std::string& index_path) {
    std::string chosen;
    return files.rename_side(ndx_journal_path(index_path), ndx_stale_journal_paths(index_path),
                             &chosen);
}

// The warning is written only on success, and may be null when the caller does not want it.
Status open_index_path(const std::string& path, bool writable, std::unique_ptr<NdxFile>* out,
                       std::uint16_t* warning) {
    FileSystem& files = posix_file_system();
    std::unique_ptr<File> file;
    if (Status s = open_path(files, path, writable, &file); !s.ok()) return s;
    NdxJournalSite site;
    if (Status s = find_ndx_journal(files, path, writable, &site); !s.ok()) return s;
    Status status = NdxFile::open(std::move(file), path_journal(files, path, site), writable, out);
    if (!status.ok()) return status;
    std::uint16_t said = site.warning;
    // A stale journal replaces any warning from the search. Read-only, it is reported but keeps
    // its name.
    if ((*out)->stale_journal()) {
        said = kDetailStaleJournal;
        if (writable && !set_aside_ndx_journal(files, path)) {
            // It stays under the journal's name: this index is written without one.
            out->reset();
            // The first open took the File, so the index needs a fresh one; the old NdxFile is
            // released before that.
            if (Status s = open_path(files, path, writable, &file); !s.ok()) return s;
            if (Status s = NdxFile::open(std::move(file), NdxJournal{}, writable, out); !s.ok())
                return s;
        }
    }
    if (warning) *warning = said;
    return Status::success();
}

Status create_index_path(const std::string& path, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out) {
    FileSystem& files = posix_file_system();
    std::unique_ptr<File> file;
    if (Status s = open_posix_file(path, true, true, &file); !s.ok()) return s;
    NdxJournalSite site;
    if (Status s = find_ndx_journal(files, path, true, &site); !s.ok()) return s;
    // A warning in the site is not passed on here; it only leaves the journal without a create
    // function.
    return NdxFile::create(std::move(file), path_journal(files, path, site), info, out);
}

}  // namespace qb::engine
