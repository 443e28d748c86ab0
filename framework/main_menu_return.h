// The way back to QXMAIN: the ordinary end of every module, the end of the last-resort error
// report and the main-menu key at any prompt.  None of these returns: the program ends by
// starting QXMAIN, retrying until it can.
#pragma once

namespace qb::framework {

// Which loading title return_to_main_menu shows.  QXMAIN's own copy spaces it differently.
enum class LoadingTitle {
    module,       // "L o a d i n g   M a i n   M e n u"
    main_program  // "L o a d i n g    M a i n   M e n u"
};

// Updates the free-memory low-water marks, closes this program's files, shows the loading
// screen, makes the program directory current and starts QXMAIN.
[[noreturn]] void return_to_main_menu(LoadingTitle title = LoadingTitle::module);

// Starts QXMAIN without the loading screen: from the RAM drive once per program, then from the
// program directory; while that fails the user is asked for PROGRAM DISK #1 and Enter retries.
[[noreturn]] void restart_main_menu();

// While QXMAIN opens a database, every way back to the main menu (the error box's Exit, the
// error report, the main-menu key at a prompt) also forgets the database's name: the start-up
// that follows offers the directory instead of trying the same open, and the same message, again.
// open_database() sets it around the open.
void set_opening_database(bool opening);

// Clears the note that this program has tried the RAM drive.  A program starts with it clear;
// tests that run several returns in one process use this.
void forget_ram_drive_attempt();

}  // namespace qb::framework
