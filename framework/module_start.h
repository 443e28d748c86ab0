// Starting another module from QXMAIN.  QXMAIN sets module_option (and, for QXVIEW,
// handover_code) first; on success start_module does not return.
#pragma once

#include <string_view>

namespace qb::framework {

// The program disks, numbered 1 to 5 as the modules' disk numbers give them.
inline constexpr int kProgramDisk1 = 1;
inline constexpr int kProgramDisk2 = 2;
inline constexpr int kDesignDisk = 3;
inline constexpr int kStartDisk = 4;
inline constexpr int kUtilityDisk = 5;

// The disk's name as the prompts show it ("PROGRAM DISK #1" ...); empty for an unknown number.
std::string_view program_disk_name(int disk);

enum class ModuleStart {
    back_to_main_menu,  // the module's file was missing and the user pressed Esc
    leave_system,       // the same with no database open: the caller leaves the system
};

// Leaves the system with the closing banner; QXMAIN provides it.  Expected not to return.
using LeaveSystem = void (*)();

// Shows the loading screen and starts the module: from the RAM drive when one is set (a failure
// there falls back silently), else from the program directory.  While the module's file is
// missing the user may put in the disk and press Enter, or press Esc: back to the main menu when
// a database is open, else `leave_system` (when given) and then the result leave_system.  Any
// other failure is reported as an internal error.
ModuleStart start_module(std::string_view name, int disk, LeaveSystem leave_system = nullptr);

}  // namespace qb::framework
