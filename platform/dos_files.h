// DOS files on the host: drive letters mapped to host folders (PlatformConfig.drives), DOS paths,
// the current drive and directories, file handles, find first/next and the character devices.
//
// A DOS path is "[X:][\]NAME\NAME\NAME.EXT" with \ or / between components.  It is resolved one
// component at a time against the host folder of its drive: case-insensitively, each component
// an 8.3 name (else 52); "." stays, ".." goes up but never above the drive's root (76).  New
// files get the upper-case name.  The resolved host path, symbolic links followed, must stay
// inside the drive's folder (else 75), so nothing outside the mapped folders is reachable.
// The current drive and each drive's current directory live in the machine block: a program
// finds them as the previous one left them.
//
// Every function returns a DOS error number (platform/dos_errors.h), 0 on success.
// They work on the machine block created or attached, its PlatformConfig filled (a missing block
// is asserted in debug builds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_errors.h"

namespace qb::platform {

// ---- Drives, directories and names --------------------------------------------------------

// The host path of a DOS file name.  With `for_create` a last component that does not exist
// yet resolves to its upper-case name in the existing folder; without it, it gives 53.  A folder
// on the way that is missing gives 76, an unmapped drive 71.  Returns true with *error == 0.
bool resolve_dos_path(std::string_view dos_name, bool for_create, std::string* host, int* error);

// resolve_dos_path for the file manager's name resolver: the host path, or "" on any failure.
std::string dos_host_name(std::string_view dos_name);

// The host file of a program name ("QXMAIN" in the current directory, "R:QXMAIN" on a drive):
// an existing regular file.  The program folder holds links to the program executables, so the
// last component may be a link that points outside the drive.  53 when there is no such file.
int resolve_program_file(std::string_view dos_name, std::string* host);

char dos_current_drive();
// 71 when the drive is not mapped.
int dos_set_current_drive(char letter);
// The current directory of a drive in DOS form, without drive or leading backslash ("QB\" or
// ""); drive 0 means the current drive.  71 when the drive is not mapped.
int dos_current_directory(char drive, std::string* directory);
// Changes the current directory of the drive named in the path (the current drive when none):
// "C:\QB", "DATA\SUB", "..".  The current drive stays.  76 when the folder is not there.
int dos_change_directory(std::string_view dos_path);
// Makes a drive ("C:") and a directory on it ("QB\" or "", from the root) current.
int dos_make_current(std::string_view drive, std::string_view directory);
bool dos_drive_mapped(char letter);
bool dos_drive_read_only(char letter);

// ---- Files --------------------------------------------------------------------------------

enum class DosAccess : std::uint8_t { read, write, read_write, append };
enum class DosSeek : std::uint8_t { from_start, from_current, from_end };

// At most this many handles are open at once in a program (67 beyond).
inline constexpr int kMaxDosHandles = 15;

// Opens an existing file (53 when missing) or a device: "SCRN:" (teletype output into screen
// memory), "LPT1:", "LPT2:", "LPT3:", "PRN" (the printer target of the session).  Writing on a
// read-only drive gives 70.  `append` creates a missing file and positions at its end.
int dos_open(std::string_view dos_name, DosAccess access, int* handle);
// Creates a file, or empties an existing one; open for reading and writing.
int dos_create(std::string_view dos_name, int* handle);
// Creates a file that must not exist yet (58 when it does), without a race against others.
int dos_create_new(std::string_view dos_name, int* handle);
// Creates a new file with a unique name "QB" + six characters in a directory ("C:\DATA\" or ""
// for the current one); gives its DOS name back.
int dos_create_temp(std::string_view dos_directory, std::string* dos_name, int* handle);

// Reads up to `length` bytes; fewer at the end of the file (0 at the end).
int dos_read(int handle, void* into, std::size_t length, std::size_t* got);
// Reads exactly `length` bytes; 62 when the file ends first.
int dos_read_exact(int handle, void* into, std::size_t length);
// Writes every byte or fails (61 when the disk is full).
int dos_write(int handle, std::string_view bytes);
int dos_seek(int handle, std::int64_t offset, DosSeek from, std::int64_t* position);
int dos_file_length(int handle, std::int64_t* length);
// Makes what was written durable (fsync); for writes that must not be lost.
int dos_flush(int handle);
int dos_close(int handle);
// Closes every handle of this program (before it starts another program).
void dos_close_all();

int dos_delete(std::string_view dos_name);
// Renames a file on one drive; 58 when the new name exists, 53 when the old one is missing.
int dos_rename(std::string_view from, std::string_view to);
// Whether a session has the file open (the file manager marks every file it opens with a lock;
// engine/posix_file.cpp).  A file this program holds open itself counts too: close it first.
bool dos_in_use_elsewhere(std::string_view dos_name);

// ---- Find first / next --------------------------------------------------------------------

struct DosDirEntry {
    std::string name;  // 8.3, upper case
    std::int64_t size = 0;
    bool is_directory = false;
    DateTime modified{};
};

struct DosFindState {
    std::vector<DosDirEntry> matches;
    std::size_t next = 0;
};

// Lists the names matching a pattern with ? and * ("C:\DATA\*.DBF", "*.*"), in name order.
// Host files whose names are not 8.3 are not reachable and not listed.  Directories are listed
// only with `with_directories`.  find_first gives 53 when nothing matches (76 when the folder is
// not there); find_next gives 18 after the last match.
int dos_find_first(std::string_view pattern, bool with_directories, DosFindState* state,
                   DosDirEntry* entry);
int dos_find_next(DosFindState* state, DosDirEntry* entry);

}  // namespace qb::platform
