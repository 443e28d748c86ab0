// Handing the session to the next program.  A program never returns to its caller: it closes its
// own files, lets the file manager commit what it still holds, and replaces itself by the next
// program file.  The machine block (screen, session record, far memory, the file manager's
// resident area, the key script position) goes along, so the next program carries on.
//
// The two steps before the exec belong to layers above this one.  The program's start installs the
// file manager's commit (db::start_program, or framework::start_program with no_file_manager);
// a hand-over without it stops the program with an internal error rather than lose the writes
// the file manager still holds.  A program with side files of its own sets its close step:
//   set_close_files_step(close_my_side_files);
#pragma once

#include <string>
#include <string_view>

namespace qb::framework {

using HandoverStep = void (*)();

void set_close_files_step(HandoverStep step);
void set_file_manager_step(HandoverStep step);

// "Close all files": runs the program's close step, then closes every DOS handle still open.
void close_program_files();

// Starts a program by its DOS name: "QXVIEW" in the current directory, or "R:QXMAIN" on a drive.
// Closes this program's files and commits the file manager first.  Returns only on failure, with
// an error number: 53 no such file, 52 not a DOS name, 71 no such drive, 57 the start failed.
int start_program_file(std::string_view dos_name);

// What start_program_file uses to find and exec the program file; tests install a stand-in that
// records the names.  nullptr puts back the real one.
using ProgramStarter = int (*)(std::string_view dos_name);
void set_program_starter(ProgramStarter starter);

// Makes program_drive + program_dir the current drive and directory.  Returns 0 or an error
// number.
int make_program_directory_current();

}  // namespace qb::framework
