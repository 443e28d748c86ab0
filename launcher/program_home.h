// The program folder of a user: a writable folder that holds QX.CFG and a link to each program
// executable, so the programs find one another by their DOS names and QX.CFG has a home.
#pragma once

#include <string>

namespace qb::launcher {

// The default home: $XDG_STATE_HOME/quillbase, else ~/.local/state/quillbase.
std::string default_home();

// The default program files: the "programs" folder beside the quillbase executable.
std::string default_program_folder();

// Creates `home` when missing (mode 0700) and links every program file of `program_folder`
// (an executable regular file with an 8.3 name) into it; links that exist are renewed, regular
// files of the same name are left alone (a user's own copy wins).  False with a reason.
bool prepare_home(const std::string& home, const std::string& program_folder, std::string* error);

}  // namespace qb::launcher
