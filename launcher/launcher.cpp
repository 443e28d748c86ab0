/*
 * Runs one session from the command line to its exit code. The options are checked first, then the
 * program folder is prepared, the machine block is created and filled, and the chain of programs
 * is run. Each stage returns false with a one-line reason, which ends the launch before the next
 * stage starts. The order matters: the platform configuration and session record are filled after
 * the machine block is created, and the programs start after both.
 */
#include "launcher/launcher.h"

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/version.h"
#include "launcher/chain.h"
#include "launcher/drive_memory.h"
#include "launcher/drive_setup.h"
#include "launcher/options.h"
#include "launcher/program_folder.h"
#include "launcher/saved_session.h"
#include "launcher/session_defaults.h"
#include "platform/console/display.h"
#include "platform/console/key_script.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "records/database_name.h"

namespace qb::launcher {
namespace {

// Failures before or at the start of the chain end here, so they share exit code 2 and the
// "quillbase: " prefix on standard error.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "quillbase: %s\n", reason.c_str());
    return kExitUsage;
}

// The name as the user typed it, in capitals, when it is a database name (records/database_name.h).
bool database_name(std::string* name) {
    // The capitals are written back into the caller's string even when the name is then refused,
    // so "my-db" appears as "MY-DB" in the refusal.
    to_upper(*name);
    return is_database_name(*name);
}

// Loads the key script now, so that an unreadable file or an unknown key name stops the session
// before any program starts.
bool check_key_script(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    if (access(path.c_str(), R_OK) != 0) {
        *error = "cannot read the key script \"" + path + "\"";
        return false;
    }
    // The parsed keys are dropped here; an empty error text is what counts as success.
    console::ScriptParse parse = console::load_key_script(path);
    *error = parse.error;
    return parse.error.empty();
}

// Results of prepare_places that the later stages need: the program folder and the full path of
// the program that starts the chain.
struct Places {
    std::string home;
    std::string first_program;
};

// The home folder is settled first, since the links to the executables are made inside it. A
// failure at a later step leaves the folder and any links already made in place.
bool prepare_places(const Options& options, Places* places, std::string* error) {
    places->home = options.home;
    if (places->home.empty() && !default_program_home(&places->home, error)) return false;
    std::string executables;
    if (!find_executables(options.program_folder, &executables, error)) return false;
    if (!prepare_program_home(places->home, executables, error)) return false;
    places->first_program = (std::filesystem::path(places->home) / "QXMAIN").string();
    // access follows links, so a QXMAIN link whose target is gone or not executable stops the
    // launch here, not inside the chain.
    if (access(places->first_program.c_str(), X_OK) != 0) {
        *error = "QXMAIN is not among the program files in \"" + executables + "\"";
        return false;
    }
    return true;
}

// Takes the options by value because recall_drives may change them; the caller's copy stays as
// parsed.
bool prepare_session(Options options, const Places& places, std::string* error) {
    if (!platform::create_machine_block(error)) return false;
    platform::PlatformConfig& config = platform::platform_config();
    StartLocations where;
    const bool last_location = recall_drives(places.home, &options);
    if (!setup_platform(options, places.home, &config, &where.program_drive, error)) return false;
    // Reached after setup_platform has succeeded, so a drive map that was refused is not
    // remembered.
    remember_drives(places.home, config, where.program_drive);
    fill_session_record(where, options.monochrome, &platform::session());
    // Bit 1 marks a read-only session and bit 0 deferred commits. They are ORed in, so both
    // options together add 3 and other bits are kept.
    if (options.read_only) platform::session().session_flags |= 2;
    if (options.defer_commits) platform::session().session_flags |= 1;
    // The first member is the negated result of recall_drives: true when no last location was
    // recalled.
    CommandLineChoices given{!last_location, options.database};
    restore_saved_session(config.program_dir.str(), given, config, &platform::session());
    return true;
}

int run_programs(const Places& places) {
    console::console_prepare_terminal();
    ChainEnd end;
    std::string error;
    bool ran = run_chain(places.first_program, &end, &error);
    // Restores the terminal before looking at the result, so error and crash lines are printed to
    // a normal terminal whether or not the chain ran.
    console::console_restore_terminal();
    if (!ran) return refuse(error);
    // The last program writes it at a normal end; after a crash this shows where it stopped.
    console::write_screen_dump();
    if (end.crashed) std::fprintf(stderr, "%s\n", crash_line(end).c_str());
    return end.exit_code;
}

}  // namespace

int run_launcher(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse_options(argc, argv, &options, &error)) {
        return refuse(error + " (quillbase --help lists the options)");
    }
    // Help and version return before the database, key script and terminal checks, so both work
    // with output sent to a pipe. A bad option elsewhere on the line has already been refused by
    // then.
    if (options.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quillbase %s\n", std::string(framework::kQuillbaseVersion).c_str());
        return 0;
    }
    if (!options.database.empty() && !database_name(&options.database)) {
        return refuse(
            "--db wants a database name of one to eight letters A-Z, digits or $, not \"" +
            options.database + "\"");
    }
    if (!check_key_script(options.key_script, &error)) return refuse(error);
    // Checked here so the user reads one line, not a program's complaint and then a crash report.
    if (!options.headless && (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1)) {
        return refuse(
            "no terminal: standard input and output must be a terminal (or give "
            "--headless)");
    }
    Places places;
    if (!prepare_places(options, &places, &error)) return refuse(error);
    if (!prepare_session(options, places, &error)) return refuse(error);
    return run_programs(places);
}

}  // namespace qb::launcher
