// The launcher's command line.
#pragma once

#include <string>
#include <vector>

namespace qb::launcher {

struct ExtraDrive {
    char letter = 0;
    std::string folder;
    bool read_only = false;
};

struct Options {
    std::string data_folder;  // C:; empty = the folder quillbase was started in
    std::vector<ExtraDrive> drives;
    std::string database;  // database name to open at once
    bool headless = false;
    bool monochrome = false;
    bool read_only = false;      // session flag bit 1: records may be viewed, not changed
    bool defer_commits = false;  // session flag bit 0: QXVIEW commits when it ends
    std::string key_script, screen_dump, sound_log;
    bool fixed_time_set = false;
    long long fixed_time = 0;  // wall time as seconds since 1970 read as UTC
    std::string printer;       // host file or "|command args"; empty = the default
    bool printer_set = false;
    bool printer_utf8 = false;   // --printer-text utf8
    std::string program_folder;  // where the program executables are
    std::string home;            // per-user folder with QX.CFG and links to the programs
    std::string bell = "bell";
    bool help = false, version = false;
};

// Parses the arguments.  False with a one-line reason for an unknown option, a missing value or
// a value that does not parse (a drive letter, a time).
bool parse_options(int argc, char** argv, Options* options, std::string* error);

// Parses "YYYY-MM-DD HH:MM:SS" into seconds since 1970 read as UTC.
bool parse_fixed_time(const std::string& text, long long* seconds);

// The usage text, one line per option (more for a long help), from the same table as the parser.
const char* usage_text();

// The long option names ("data", "drive", ...), in the order of the usage text.
std::vector<std::string> option_names();

}  // namespace qb::launcher
