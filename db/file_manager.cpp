// The fm_ wrappers: one resident file manager per program, attached to the machine block's
// resident area and reaching the far buffers through the far heap.
#include "db/file_manager.h"

#include <cstdlib>

#include "engine/detail_codes.h"
#include "engine/file_manager.h"
#include "platform/far_memory.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::db {
namespace {

// Lets the engine reach far buffers by segment number. The block is looked up on each call and
// nothing is kept here, so no address or size outlives a resize.
class FarHeap final : public engine::FarMemoryAccess {
  public:
    MutableBytes block(std::uint16_t segment) override {
        const platform::FarBlock far = platform::far_block(segment);
        return {far.bytes, far.size};
    }
};

// The files of a write-protected drive are the host's files all the same: the engine is told
// that the system refuses to write them, as it would on a protected disk, so the database opens
// for reading only and no journal or other side file is made there.
class WriteProtectedDrives final : public engine::FileSystem {
  public:
    explicit WriteProtectedDrives(engine::FileSystem& files) : files_(files) {}

    // Only a request to write is refused; opening the same path for reading goes through to the
    // wrapped file system.
    engine::Status open(const std::string& path, bool writable, int* handle) override {
        if (writable && protected_path(path)) return refused();
        return files_.open(path, writable, handle);
    }
    // There is no path here to test, only a handle that is already open, so the call passes
    // through whatever drive the file is on.
    std::unique_ptr<engine::File> adopt(int handle, bool owned) override {
        return files_.adopt(handle, owned);
    }
    void close(int handle) override { files_.close(handle); }
    engine::Status open_side(const std::string& path, bool writable, int* handle) override {
        if (writable && protected_path(path)) return refused();
        return files_.open_side(path, writable, handle);
    }
    engine::Status create_side(const std::string& path, int* handle) override {
        if (protected_path(path)) return refused();
        return files_.create_side(path, handle);
    }
    // On a protected drive this does nothing, since create_side and a writable open_side have
    // already refused to work there.
    void remove_side_if_empty(const std::string& path, int handle) override {
        if (!protected_path(path)) files_.remove_side_if_empty(path, handle);
    }
    // On a protected drive the answer is false and chosen is left untouched, because the wrapped
    // call is not made.
    bool rename_side(const std::string& path, const std::vector<std::string>& names,
                     std::string* chosen) override {
        return !protected_path(path) && files_.rename_side(path, names, chosen);
    }
    bool can_create_beside(const std::string& path) override {
        return !protected_path(path) && files_.can_create_beside(path);
    }
    void lock(int handle, bool writable, bool* held_elsewhere) override {
        files_.lock(handle, writable, held_elsewhere);
    }
    engine::Status modified_time(int handle, std::int64_t* nanoseconds) override {
        return files_.modified_time(handle, nanoseconds);
    }
    void touch(int handle) override { files_.touch(handle); }

  private:
    // Gives the refusals above one common status, an I/O error with the detail code for a refused
    // open, so the engine sees an ordinary failed open and needs no knowledge of drives.
    static engine::Status refused() {
        return engine::Status::error(engine::Code::io_error, engine::kDetailOpenRefused,
                                     "the drive is write-protected");
    }
    // Host paths of DOS names are built from the drive's root folder.
    static bool protected_path(const std::string& path) {
        for (const platform::DriveMapping& drive : platform::platform_config().drives) {
            // Entries without a letter and drives that may be written are passed over, so a path
            // under no protected root ends in false.
            if (drive.letter == 0 || drive.read_only == 0) continue;
            // Trailing slashes are stripped so that "/srv/c/" and "/srv/c" compare alike; the size
            // test keeps a root of "/" from becoming empty.
            std::string_view root = drive.host_root.view();
            while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
            // The character after the root must be a slash. With root "/srv/c", "/srv/c/A.DBF"
            // matches but "/srv/cd/A.DBF" does not, although it begins with the same text. A root
            // of "/" already ends in its slash, so the second test lets it match, and the root
            // folder itself is too short to count.
            if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                (path[root.size()] == '/' || root == "/"))
                return true;
        }
        return false;
    }

    // Not owned: the wrapped file system must live as long as this object, which first_manager
    // makes static.
    engine::FileSystem& files_;
};

FmNameResolver name_resolver = nullptr;
// Read once, when the manager is made; a file system set after the first fm_ call has no effect.
engine::FileSystem* file_system = nullptr;

// Null until first_manager has run, then the same pointer for the rest of the process, even after
// fm_shutdown.
engine::FileManager* created_manager = nullptr;

// Kept out of line so that the static initialisation guards stay out of manager(), which each fm_
// call goes through.
[[gnu::noinline]] engine::FileManager& first_manager() {
    static FarHeap far;
    static engine::FileManager* fm = [] {
        static WriteProtectedDrives files(file_system != nullptr ? *file_system
                                                                 : engine::posix_file_system());
        // The manager is made with new and is not deleted, so the exit handler can still use it.
        // That handler is registered after far and files are constructed, and therefore runs
        // before they are destroyed.
        auto* created = new engine::FileManager(platform::resident_bytes(), far, files);
        // A program may end through exit() (a key script that runs out): leave nothing pending.
        std::atexit([] { fm_prepare_handover(); });
        return created;
    }();
    created_manager = fm;
    return *fm;
}

// A run through the records makes several calls per record: made once, the manager is reached
// without the guards of its first making.
engine::FileManager& manager() {
    return created_manager != nullptr ? *created_manager : first_manager();
}

// The data, index and memo opens pass their names through here; the other calls work with the
// numbers given at opening. Without a resolver the name is copied unchanged.
std::string host_name(std::string_view name) {
    return name_resolver ? name_resolver(name) : std::string(name);
}

// Stores the engine's 16-bit status in the caller's variable and returns the same value, so a call
// can be tested directly or through the variable afterwards.
int done(int& status, std::uint16_t value) {
    status = value;
    return status;
}

}  // namespace

void fm_set_name_resolver(FmNameResolver resolver) {
    name_resolver = resolver;
}

void fm_use_file_system(engine::FileSystem& files) {
    file_system = &files;
}
// Goes through manager() like the rest, so in a program that has made no fm_ call yet it first
// creates the manager. It also runs once more at exit.
void fm_prepare_handover() {
    manager().prepare_handover();
}
void fm_shutdown() {
    manager().shutdown();
}

int fm_set_record_buffer(int& status, int file, std::uint16_t seg) {
    return done(status, manager().set_record_buffer(file, seg));
}
int fm_open_data(int& status, int file, std::string_view name) {
    return done(status, manager().open_data(file, host_name(name)));
}
// The error queries take no status argument, so asking for them leaves the caller's status as the
// failed call set it.
void fm_error_detail(int& detail) {
    detail = manager().error_detail();
}
int fm_close_data(int& status, int file) {
    return done(status, manager().close_data(file));
}
int fm_record_count(int& status, int file, std::uint16_t& count) {
    return done(status, manager().record_count(file, &count));
}
int fm_read_field_table(int& status, int file, std::uint16_t seg, std::uint16_t& reclen,
                        std::uint16_t& nfields) {
    return done(status, manager().read_field_table(file, seg, &reclen, &nfields));
}
// The engine writes a 16-bit mark, so it lands in a local first. deleted changes only on status 0;
// after a failure it still holds the caller's earlier value and must not be read as belonging to
// rec.
int fm_read_record(int& status, int file, std::uint16_t rec, int& deleted) {
    std::uint16_t mark = 0;
    done(status, manager().read_record(file, rec, &mark));
    if (status == 0) deleted = mark;
    return status;
}
int fm_set_key_buffer(int& status, int slot, std::uint16_t seg) {
    return done(status, manager().set_key_buffer(slot, seg));
}
int fm_delete_record(int& status, int file, std::uint16_t rec) {
    return done(status, manager().delete_record(file, rec));
}
int fm_undelete_record(int& status, int file, std::uint16_t rec) {
    return done(status, manager().undelete_record(file, rec));
}
int fm_open_index(int& status, int slot, std::string_view name) {
    return done(status, manager().open_index(slot, host_name(name)));
}
int fm_close_index(int& status, int slot) {
    return done(status, manager().close_index(slot));
}
int fm_index_first(int& status, int slot) {
    return done(status, manager().index_first(slot));
}
int fm_index_last(int& status, int slot) {
    return done(status, manager().index_last(slot));
}
int fm_index_info(int& status, int slot, std::uint16_t seg, char& keytype, std::uint16_t& keylen) {
    return done(status, manager().index_info(slot, seg, &keytype, &keylen));
}
int fm_index_next(int& status, int slot, std::uint16_t& rec) {
    return done(status, manager().index_next(slot, &rec));
}
int fm_index_prev(int& status, int slot, std::uint16_t& rec) {
    return done(status, manager().index_prev(slot, &rec));
}
int fm_index_seek(int& status, int slot, std::uint16_t& rec) {
    return done(status, manager().index_seek(slot, &rec));
}
// As in fm_read_record, deleted keeps its old value unless the status is 0, so running off the end
// of the index with status 9 leaves it alone.
int fm_read_next_by_index(int& status, int file, int slot, int& deleted) {
    std::uint16_t mark = 0;
    done(status, manager().read_next_by_index(file, slot, &mark));
    if (status == 0) deleted = mark;
    return status;
}
int fm_read_prev_by_index(int& status, int file, int slot, int& deleted) {
    std::uint16_t mark = 0;
    done(status, manager().read_prev_by_index(file, slot, &mark));
    if (status == 0) deleted = mark;
    return status;
}
int fm_index_current(int& status, int slot, std::uint16_t& rec) {
    return done(status, manager().index_current(slot, &rec));
}
// Only the low 16 bits of flag are passed on, so -1 arrives as 65535. No status comes back.
void fm_set_index_option(int slot, int flag) {
    manager().set_index_option(slot, static_cast<std::uint16_t>(flag));
}
int fm_append_record(int& status, int file, std::uint16_t& rec) {
    return done(status, manager().append_record(file, &rec));
}
int fm_write_record(int& status, int file, std::uint16_t rec) {
    return done(status, manager().write_record(file, rec));
}
int fm_index_insert(int& status, int slot, std::uint16_t rec) {
    return done(status, manager().index_insert(slot, rec));
}
int fm_index_remove(int& status, int slot, std::uint16_t rec) {
    return done(status, manager().index_remove(slot, rec));
}
int fm_commit_data(int& status, int file) {
    return done(status, manager().commit_data(file));
}
int fm_commit_index(int& status, int slot) {
    return done(status, manager().commit_index(slot));
}
void fm_error_aux(int& aux) {
    aux = manager().error_aux();
}
void fm_error_location(std::uint16_t& location) {
    location = manager().error_location();
}
// Unlike the deleted marks, stale is written whatever the status is, so look at the status before
// trusting it.
int fm_index_out_of_date(int& status, int slot, int file, int& stale) {
    std::uint16_t flag = 0;
    const int result = done(status, manager().index_out_of_date(slot, file, &flag));
    stale = flag;
    return result;
}
// The key is not an argument: relocate_primary_index and holds_last_record load the key buffer
// before they call this.
int fm_index_locate(int& status, int slot, std::uint16_t rec) {
    return done(status, manager().index_locate(slot, rec));
}
int fm_open_memo(int& status, int memo, std::string_view name) {
    return done(status, manager().open_memo(memo, host_name(name)));
}
int fm_close_memo(int& status, int memo) {
    return done(status, manager().close_memo(memo));
}
int fm_read_memo(int& status, int memo, std::string_view block) {
    return done(status, manager().read_memo(memo, block));
}
std::size_t fm_memo_length() {
    return manager().memo_length();
}
// block goes in and may come back changed, so the caller must keep the value it holds after the
// call.
int fm_write_memo(int& status, int memo, std::string& block) {
    return done(status, manager().write_memo(memo, &block));
}
int fm_set_memo_buffer(int& status, int memo, std::uint16_t seg) {
    return done(status, manager().set_memo_buffer(memo, seg));
}

}  // namespace qb::db
