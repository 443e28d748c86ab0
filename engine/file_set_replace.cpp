/*
 * Replaces, deletes and backs up a set of files in one folder so that a kill part way can be
 * finished later instead of leaving a mixed set. replace_file_set checks the names, syncs the new
 * files and writes the steps into a plan; renaming that plan from .RQ$ to .RP$ is the commit
 * point. finish_file_set_replace carries out a committed plan and then deletes it, and a later
 * call with the same folder and base resumes where a kill stopped. The last functions probe the
 * file manager's locks and clear side files away.
 */
#include "engine/file_set_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/detail_codes.h"

namespace qb::engine {

namespace {

constexpr const char* kPlanHeader = "QUILLBASE REPLACE 1";

// Owns a descriptor of the folder, which the *at calls resolve names against, so every step of one
// call works in the same folder even if its path is renamed meanwhile. A failed open leaves fd()
// negative, which must be checked before use.
class Folder {
  public:
    explicit Folder(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }
    // Renames and deletions are entries of the folder, so syncing the folder is what makes them
    // durable; syncing the renamed file does not.
    bool sync() const { return ::fsync(fd_) == 0; }

  private:
    int fd_;
};

Status failure(const std::string& what) {
    // errno is saved first because building the message may change it.
    const int error = errno;
    const std::uint16_t detail = error == ENOSPC ? kDetailDiskFull : kDetailWriteFailed;
    return Status::error(Code::io_error, detail, what + ": " + std::strerror(error));
}

// Keeps each step inside the folder: a slash or ".." would let an *at call reach elsewhere. Empty
// is refused here, so callers test for it first where an empty temporary or backup name has a
// meaning.
bool plain_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// 1: a regular file, 0: nothing, -1: something else (a link, a folder ...).
int kind_of(int dir, const std::string& name) {
    struct stat st {};
    // A link is examined itself, not its target. Only ENOENT counts as nothing there; any other
    // error gives -1, so an unreadable entry is not taken for a free name.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    return S_ISREG(st.st_mode) ? 1 : -1;
}

// The new file's contents must be on disk before a rename gives it the final name; otherwise a
// power failure could leave that name on incomplete data.
Status sync_file(int dir, const std::string& name) {
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure("cannot open " + name);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced ? Status::success() : failure("cannot sync " + name);
}

Status copy_file(int dir, const std::string& from, const std::string& to) {
    int in = ::openat(dir, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return failure("cannot open " + from);
    // O_EXCL refuses an existing name, so keep_backup removes an old backup before it calls this.
    // A partial copy left by a failure is a regular file and is removed the same way on the next
    // attempt.
    int out = ::openat(dir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return failure("cannot create " + to);
    }
    char buffer[65536];
    Status status;
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0 || ::write(out, buffer, static_cast<std::size_t>(got)) != got) {
            status = failure("cannot copy " + from + " to " + to);
            break;
        }
    }
    if (status.ok() && ::fsync(out) != 0) status = failure("cannot sync " + to);
    ::close(in);
    ::close(out);
    return status;
}

// The old file under the backup name: a second name for it, or a copy where the file system
// has no hard links.
Status keep_backup(int dir, const FileReplacement& f) {
    if (f.backup_name.empty() || kind_of(dir, f.final_name) != 1) return Status::success();
    if (kind_of(dir, f.backup_name) == 1 && ::unlinkat(dir, f.backup_name.c_str(), 0) != 0)
        return failure("cannot replace " + f.backup_name);
    // The link names the old file's contents, not its name, so the backup keeps them when the new
    // file is renamed over the final name.
    if (::linkat(dir, f.final_name.c_str(), dir, f.backup_name.c_str(), 0) == 0)
        return Status::success();
    return copy_file(dir, f.final_name, f.backup_name);
}

// Each step looks at the folder to see whether it is still to be done, so running the whole plan
// again after an interruption is harmless. An entry with a temporary name replaces the final file;
// one without moves it to its backup name, or deletes it when there is none.
Status carry_out(int dir, const std::vector<FileReplacement>& files) {
    for (const FileReplacement& f : files) {
        if (!f.temporary_name.empty()) {
            // This test must come before keep_backup: once the rename is done the final name holds
            // the new file, and backing it up again would overwrite the old file's backup.
            if (kind_of(dir, f.temporary_name) != 1) continue;  // renamed before the kill
            if (Status s = keep_backup(dir, f); !s.ok()) return s;
            if (::renameat(dir, f.temporary_name.c_str(), dir, f.final_name.c_str()) != 0)
                return failure("cannot rename " + f.temporary_name + " to " + f.final_name);
        } else if (kind_of(dir, f.final_name) == 1) {
            if (!f.backup_name.empty()) {
                // rename does nothing when both names are links to the same file, which would
                // leave the final name in place; removing the old backup first avoids that.
                if (kind_of(dir, f.backup_name) == 1) ::unlinkat(dir, f.backup_name.c_str(), 0);
                if (::renameat(dir, f.final_name.c_str(), dir, f.backup_name.c_str()) != 0)
                    return failure("cannot rename " + f.final_name + " to " + f.backup_name);
            } else if (::unlinkat(dir, f.final_name.c_str(), 0) != 0) {
                return failure("cannot delete " + f.final_name);
            }
        }
    }
    return Status::success();
}

Status write_plan(int dir, const std::string& name, const std::string& text) {
    // A plan left by an interrupted attempt would make the O_EXCL open below fail.
    if (kind_of(dir, name) == 1) ::unlinkat(dir, name.c_str(), 0);
    int fd =
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failure("cannot create " + name);
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        Status s = failure("cannot write " + name);
        ::unlinkat(dir, name.c_str(), 0);
        return s;
    }
    return Status::success();
}

// One line per file, three fields separated by tabs: "X.DBF, tab, X.DB$, tab, X.BAK" replaces
// X.DBF and keeps the old one, while "X.NDX" followed by two tabs deletes X.NDX. Names are checked
// again because the text comes from disk. Without the END line the plan counts as cut short and is
// refused, so no part of it is carried out.
bool parse_plan(const std::string& text, std::vector<FileReplacement>* out) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kPlanHeader) return false;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "END") {
            ended = true;
            break;
        }
        FileReplacement f;
        std::istringstream fields(line);
        std::getline(fields, f.final_name, '\t');
        std::getline(fields, f.temporary_name, '\t');
        std::getline(fields, f.backup_name, '\t');
        if (!plain_name(f.final_name)) return false;
        if (!f.temporary_name.empty() && !plain_name(f.temporary_name)) return false;
        if (!f.backup_name.empty() && !plain_name(f.backup_name)) return false;
        out->push_back(f);
    }
    return ended;
}

}  // namespace

Status replace_file_set(const std::string& folder, const std::string& base,
                        const std::vector<FileReplacement>& files) {
    Folder dir(folder);
    if (dir.fd() < 0) return failure("cannot open folder " + folder);
    std::string plan = std::string(kPlanHeader) + "\n";
    // Everything that can be refused is refused in this loop, before any final or backup file has
    // changed.
    for (const FileReplacement& f : files) {
        if (!plain_name(f.final_name) ||
            (!f.temporary_name.empty() && !plain_name(f.temporary_name)) ||
            (!f.backup_name.empty() && !plain_name(f.backup_name)))
            return Status::error(Code::invalid, kDetailOpenRefused, "not a plain file name");
        if (kind_of(dir.fd(), f.final_name) < 0 ||
            (!f.backup_name.empty() && kind_of(dir.fd(), f.backup_name) < 0))
            return Status::error(
                Code::invalid, kDetailNotSideFile,
                (kind_of(dir.fd(), f.final_name) < 0 ? f.final_name : f.backup_name) +
                    " is not a regular file: nothing was replaced");
        if (!f.temporary_name.empty()) {
            if (Status s = sync_file(dir.fd(), f.temporary_name); !s.ok()) return s;
        }
        plan += f.final_name + "\t" + f.temporary_name + "\t" + f.backup_name + "\n";
    }
    plan += "END\n";
    // One file without a backup needs no plan: a rename replaces it whole.
    if (files.size() == 1 && files[0].backup_name.empty() && !files[0].temporary_name.empty()) {
        if (::renameat(dir.fd(), files[0].temporary_name.c_str(), dir.fd(),
                       files[0].final_name.c_str()) != 0 ||
            !dir.sync())
            return failure("cannot rename " + files[0].temporary_name + " to " +
                           files[0].final_name);
        return Status::success();
    }
    const std::string pending = base + ".RQ$";
    const std::string committed = base + ".RP$";
    if (Status s = write_plan(dir.fd(), pending, plan); !s.ok()) return s;
    // The commit point: before this rename a kill leaves the old set, and afterwards the plan is
    // there to be finished. The folder sync makes the plan durable before the first file is
    // touched.
    if (::renameat(dir.fd(), pending.c_str(), dir.fd(), committed.c_str()) != 0 || !dir.sync())
        return failure("cannot commit " + committed);
    // An error from here on leaves the committed plan in place, so a later finish_file_set_replace
    // can take it up again.
    return finish_file_set_replace(folder, base);
}

// With no committed plan this succeeds and leaves *finished false; it becomes true only once a
// plan has been carried out and deleted.
Status finish_file_set_replace(const std::string& folder, const std::string& base, bool* finished) {
    if (finished != nullptr) *finished = false;
    Folder dir(folder);
    if (dir.fd() < 0) return failure("cannot open folder " + folder);
    const std::string pending = base + ".RQ$";
    const std::string committed = base + ".RP$";
    if (kind_of(dir.fd(), pending) == 1) ::unlinkat(dir.fd(), pending.c_str(), 0);  // not committed
    const int kind = kind_of(dir.fd(), committed);
    if (kind == 0) return Status::success();
    if (kind < 0)
        return Status::error(Code::corrupt, kDetailNotSideFile,
                             committed + " is not a regular file");
    int fd = ::openat(dir.fd(), committed.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure("cannot open " + committed);
    // Ours is a regular file with this one name; a plan with a second name elsewhere was not
    // written here and is not carried out.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return Status::error(Code::corrupt, kDetailNotSideFile,
                             committed + " is not a replacement plan of this system");
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    std::vector<FileReplacement> files;
    if (!parse_plan(text, &files))
        return Status::error(Code::corrupt, kDetailNotSideFile,
                             committed + " is not a replacement plan of this system");
    if (Status s = carry_out(dir.fd(), files); !s.ok()) return s;
    // The renames must be durable before the plan goes; if the deletion reached the disk first, a
    // power failure could leave a half-replaced set with nothing to resume from.
    if (!dir.sync()) return failure("cannot sync folder " + folder);
    if (::unlinkat(dir.fd(), committed.c_str(), 0) != 0 || !dir.sync())
        return failure("cannot delete " + committed);
    if (finished != nullptr) *finished = true;
    return Status::success();
}

// Asks whether a write lock on both bytes would be granted, without taking it; a write lock
// conflicts with shared and exclusive locks alike. The kernel sets l_type to F_UNLCK when nothing
// stands in the way. A file that cannot be opened, or a failed query, counts as not held.
bool held_by_a_session(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting if the path is a named pipe.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return false;
    // The file manager's locks: byte 0 its writer's, byte 1 "in use" by any open.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 2;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

void remove_regular_file(const std::string& folder, const std::string& name) {
    Folder dir(folder);
    if (dir.fd() >= 0 && plain_name(name) && kind_of(dir.fd(), name) == 1)
        ::unlinkat(dir.fd(), name.c_str(), 0);
}

void remove_rewrite_leftovers(const std::string& folder, const std::string& base,
                              const std::vector<std::string>& index_names) {
    Folder dir(folder);
    if (dir.fd() < 0) return;
    // A rewrite's new file is a regular file with one name, as every side file of ours: a file
    // with a second name elsewhere was not left here by a rewrite.
    const auto remove_leftover = [&dir](const std::string& name) {
        struct stat st {};
        if (plain_name(name) && ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_nlink == 1)
            ::unlinkat(dir.fd(), name.c_str(), 0);
    };
    // For base "X" these are X.DB$, X.DT$ and X.DR$; an index named "Y" adds Y.NX$. Failed
    // removals are ignored.
    for (const char* extension : {".DB$", ".DT$", ".DR$"}) remove_leftover(base + extension);
    for (const std::string& index : index_names)
        if (!index.empty()) remove_leftover(index + ".NX$");
}

}  // namespace qb::engine
