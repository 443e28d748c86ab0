/*
 * Turns a command line into one call of a command handler and the handler's result into an exit
 * code. run_tool sorts the arguments into folder, flags and words, finds the command in a table
 * and passes it the words behind its name. The handlers check the word count and names first, then
 * call the database routines, print results on stdout and send failures to stderr through fail or
 * usage_error. A long command draws its progress on stderr and has to clear that line before it
 * prints anything else.
 */
#include "utility/cli/tool_commands.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/file_set_replace.h"
#include "engine/index_checker.h"
#include "records/cp437_text.h"
#include "records/database_name.h"
#include "utility/cli/progress_line.h"
#include "utility/cli/transfer_commands.h"
#include "utility/database_files.h"
#include "utility/field_list.h"
#include "utility/index_keys.h"
#include "utility/restructure.h"

namespace qb::utility {

namespace {

constexpr std::string_view kTool = "quillbase-tool";

// Returns the exit code, so that a handler can print and leave in one statement.
int fail(const std::string& message) {
    std::cerr << kTool << ": " << message << "\n";
    return kExitFailed;
}

int usage_error(const std::string& message) {
    std::cerr << kTool << ": " << message << " (see " << kTool << " --help)\n";
    return kExitUsage;
}

platform::DateTime today() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The C library counts years from 1900 and months from 0, so both are adjusted.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// The database named by a word, or a message when it breaks the name rule.
bool database_of(const ToolArguments& a, const std::string& word, DatabaseLocation* out) {
    // The name is raised before the check, so a lower-case name is accepted and stored in
    // capitals.
    const std::string name = qb::upper(word);
    if (!is_database_name(name)) {
        // The exit code of fail is not used here: the message is out, and the caller returns its
        // own code on false.
        fail("\"" + word +
             "\" is not a database name: 1 to 8 letters A-Z, digits 0-9 or $, "
             "without an extension");
        return false;
    }
    *out = {a.folder, name};
    return true;
}

// Follows the same rule and the same contract as database_of; out is left alone when the name is
// refused.
bool index_name_of(const std::string& word, std::string* out) {
    const std::string name = qb::upper(word);
    if (!is_database_name(name)) {
        fail("\"" + word +
             "\" is not an index name: 1 to 8 letters A-Z, digits 0-9 or $, "
             "without an extension");
        return false;
    }
    *out = name;
    return true;
}

// A field list given on the command line, or @FILE.
bool field_list_of(const std::string& word, std::vector<FieldDef>* fields) {
    std::string text = word;
    // The file is read whole and then goes through the same parser as a list typed on the command
    // line.
    if (word.starts_with("@")) {
        std::ifstream in(word.substr(1));
        if (!in) {
            fail("cannot read the field list " + word.substr(1));
            return false;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    FieldListResult parsed = parse_field_list(text);
    // Nothing reaches the caller's list unless the whole text was parsed without an error.
    if (!parsed.error.empty()) {
        usage_error("field list: " + parsed.error);
        return false;
    }
    *fields = parsed.fields;
    return true;
}

// The words are checked in order, count, name and then fields, so a mistake in them is reported
// before create_database is called.
int cmd_create(const ToolArguments& a) {
    if (a.words.size() != 2) return usage_error("create takes NAME and FIELDS");
    DatabaseLocation db;
    if (!database_of(a, a.words[0], &db)) return kExitFailed;
    std::vector<FieldDef> fields;
    if (!field_list_of(a.words[1], &fields)) return kExitUsage;
    if (engine::Status s = create_database(db, fields, default_colours(), today()); !s.ok())
        return fail(s.message);
    std::cout << "Created " << db.name << ".DBF with " << fields.size() << " fields\n";
    return kExitDone;
}

int cmd_index_create(const ToolArguments& a) {
    if (a.words.size() != 3) return usage_error("index create takes NAME, INDEX and KEY");
    DatabaseLocation db;
    std::string index;
    if (!database_of(a, a.words[0], &db) || !index_name_of(a.words[1], &index)) return kExitFailed;
    std::string summary;
    ProgressLine line;
    // The callback reports a running count only, so the total is passed as 0 and the line shows no
    // "of".
    if (engine::Status s = create_listed_index(
            db, index, a.words[2], a.has("--unique"), &summary,
            [&](std::uint32_t done) { line.show("Building index " + index, done, 0); });
        !s.ok()) {
        // Without this the error message would be written behind the progress text on the
        // terminal.
        line.clear();
        return fail(s.message);
    }
    line.clear();
    std::cout << summary << "\n";
    return kExitDone;
}

int cmd_index_rebuild(const ToolArguments& a) {
    if (a.words.empty()) return usage_error("index rebuild takes NAME [INDEX...]");
    DatabaseLocation db;
    if (!database_of(a, a.words[0], &db)) return kExitFailed;
    // All the names given are checked before the first rebuild, so a bad one late in the list
    // changes nothing.
    std::vector<std::string> names;
    for (std::size_t i = 1; i < a.words.size(); ++i) {
        std::string name;
        if (!index_name_of(a.words[i], &name)) return kExitFailed;
        names.push_back(name);
    }
    if (names.empty()) {
        framework::DrfRecord drf;
        if (engine::Status s = read_drf(db, &drf); !s.ok())
            return fail(db.file("DRF") + ": " + s.message);
        for (const std::string& n : drf.index_names) {
            // The list ends at its first empty name; entries behind it are not looked at.
            if (n.empty()) break;
            names.push_back(n);
        }
        if (names.empty()) return fail(db.name + " has no indexes in its list");
    }
    ProgressLine line;
    for (const std::string& name : names) {
        engine::Status s = rebuild_index(db, name, "", -1, [&](std::uint32_t done) {
            line.show("Building index " + name, done, 0);
        });
        // Cleared after each index, whether it succeeded or failed, so that the next message
        // starts on an empty line.
        line.clear();
        // The first failure ends the command; the indexes before it are already rebuilt and
        // reported.
        if (!s.ok()) return fail(s.message);
        std::cout << "Rebuilt " << name << ".NDX\n";
    }
    return kExitDone;
}

int cmd_index_check(const ToolArguments& a) {
    if (a.words.size() != 2) return usage_error("index check takes NAME and INDEX");
    DatabaseLocation db;
    std::string index;
    if (!database_of(a, a.words[0], &db) || !index_name_of(a.words[1], &index)) return kExitFailed;
    // Recovery comes before the files are opened, and the check does not go on if it fails.
    if (engine::Status s = recover_database(db); !s.ok()) return fail(s.message);
    OpenDatabase open;
    if (engine::Status s = open_database(db, false, &open); !s.ok()) return fail(s.message);
    std::unique_ptr<engine::File> file;
    if (engine::Status s = engine::open_posix_file(index_path(db, index), false, false, &file);
        !s.ok())
        return fail(index + ".NDX: " + s.message);
    engine::IndexCheckReport report;
    // A bad status means that the check could not be carried out. Defects found in the index come
    // back in the report instead and lead to a different exit code.
    if (engine::Status s = check_index_file(*open.dbf, *file, &report); !s.ok())
        return fail(index + ".NDX: " + s.message);
    std::cout << index << ".NDX: key " << report.info.expression << ", " << report.entries
              << " entries, " << report.levels << " levels\n";
    for (const std::string& p : report.problems) std::cout << "  " << p << "\n";
    if (report.ok()) {
        std::cout << "sound\n";
        return kExitDone;
    }
    // The total comes from its own counter, not from the length of the list printed above.
    std::cout << report.problem_count << " problem(s): rebuild it with " << kTool
              << " index rebuild " << db.name << " " << index << "\n";
    return kExitProblems;
}

void print_result(const RestructureResult& r) {
    std::cout << r.records_before << " records before, " << r.records_after << " after\n";
    for (const std::string& n : r.indexes_rebuilt) std::cout << "Rebuilt " << n << ".NDX\n";
    for (const std::string& n : r.indexes_dropped)
        std::cout << "Dropped from the index list: " << n << "\n";
}

// The callback keeps the pointer to the line, so the line must outlive the options. Callers
// declare the line first for that reason.
RestructureOptions restructure_options(const ToolArguments& a, ProgressLine* line) {
    RestructureOptions options;
    options.keep_backup = !a.has("--no-backup");
    options.progress = [line](const std::string& phase, std::uint32_t done, std::uint32_t total) {
        line->show(phase, done, total);
    };
    return options;
}

int cmd_pack(const ToolArguments& a) {
    if (a.words.size() != 1) return usage_error("pack takes NAME");
    DatabaseLocation db;
    if (!database_of(a, a.words[0], &db)) return kExitFailed;
    ProgressLine line;
    RestructureOptions options = restructure_options(a, &line);
    RestructureResult result;
    // The status is kept rather than tested at once, so that the progress line is cleared on
    // success and failure alike.
    const engine::Status s = pack_database(db, options, &result);
    line.clear();
    if (!s.ok()) return fail(s.message);
    print_result(result);
    return kExitDone;
}

// Works in two stages: a preview of what the new fields would do to the values, then the change
// itself. The preview is printed in either case, and the command stops after it when values would
// be lost and --yes was not given.
int cmd_reconfigure(const ToolArguments& a) {
    if (a.words.size() != 2) return usage_error("reconfigure takes NAME and FIELDS");
    DatabaseLocation db;
    if (!database_of(a, a.words[0], &db)) return kExitFailed;
    std::vector<FieldDef> fields;
    if (!field_list_of(a.words[1], &fields)) return kExitUsage;
    CopyPreview preview;
    if (engine::Status s = preview_restructure(db, fields, &preview); !s.ok())
        return fail(s.message);
    for (const std::string& line : preview.lines()) std::cout << line << "\n";
    if (preview.loses_data() && !a.has("--yes")) {
        std::cout << "Nothing was changed: give --yes to reconfigure all the same\n";
        return kExitWouldLose;
    }
    // The inner block destroys the open database as soon as the old fields are copied, so this
    // handle is gone before the files are restructured.
    std::vector<FieldDef> old_fields;
    {
        OpenDatabase open;
        if (engine::Status s = open_database(db, false, &open); !s.ok()) return fail(s.message);
        old_fields = field_defs(open.dbf->fields());
    }
    ProgressLine line;
    RestructureOptions options = restructure_options(a, &line);
    RestructureResult result;
    const engine::Status s =
        restructure_database(db, plan_by_name(old_fields, fields), options, &result);
    line.clear();
    if (!s.ok()) return fail(s.message);
    print_result(result);
    return kExitDone;
}

// This table drives both the search in run_tool and the help text. The search takes the first
// match, so the second import row only adds a help entry for the same handler. If one command's
// name were the beginning of another's, the longer one would have to stand first.
constexpr ToolCommand kCommands[] = {
    {"create", "NAME FIELDS", "create NAME.DBF (and .DBT, .DRF) from a field list", cmd_create},
    {"index create", "NAME INDEX KEY [--unique]",
     "build INDEX.NDX on the key expression KEY and add it to NAME's index list", cmd_index_create},
    {"index rebuild", "NAME [INDEX...]", "rebuild the indexes named (all of the list when none)",
     cmd_index_rebuild},
    {"index check", "NAME INDEX", "check INDEX.NDX against NAME.DBF (exit 3 on problems)",
     cmd_index_check},
    {"pack", "NAME [--no-backup]",
     "remove the deleted records, compact the memo file, rebuild the indexes", cmd_pack},
    {"reconfigure", "NAME FIELDS [--yes] [--no-backup]",
     "change NAME's structure to the field list (exit 4 when values would be lost without --yes)",
     cmd_reconfigure},
    {"import", "NAME FILE [--separator=C] [--code-page=P] [--table=T]",
     "a new database NAME from a .csv file (header row) or a table of a .db (SQLite) file",
     cmd_import},
    {"import", "NAME FILE --into-existing [--yes] [--no-backup] [options as above]",
     "add the rows to the existing NAME, columns matched to fields by name (exit 4 when values\n"
     "      would not fit or columns match no field, without --yes); indexes rebuilt",
     cmd_import},
    {"export", "NAME FILE [--separator=C] [--code-page=P] [--table=T]",
     "NAME's records not marked deleted to a .csv, .db (SQLite) or .dbf (dBASE III) file",
     cmd_export},
};

void print_help() {
    std::cout
        << "Usage: " << kTool << " [--dir DIR] COMMAND ...\n\n"
        << "Works on the databases of DIR (default: the current folder), without the menus.\n\n";
    // The command list is printed from the table, so a new row appears here by itself; the notes
    // on options and exit codes below are plain text to be kept in step by hand.
    for (const ToolCommand& c : tool_commands())
        std::cout << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    std::cout
        << "\nFIELDS: NAME,TYPE[,WIDTH[,DECIMALS]] separated by ';' (or @FILE, one per line),\n"
           "  types C N D L M, e.g. \"NAME,C,20;AMOUNT,N,10,2;BORN,D;PAID,L;NOTES,M\".\n"
           "Names: a database or index name is 1 to 8 letters A-Z, digits 0-9 or $.\n"
           "Old files are kept as NAME.BAK, NAME.TBK and INDEX.NBK unless --no-backup.\n"
           "import/export: C is one character or tab (default ,); P is utf8 (the default for\n"
           "  CSV), 437, 850 or 1252; T the SQLite table (default: NAME; on import the only one).\n"
           "Exit codes: 0 done, 1 failed, 2 usage, 3 index problems, 4 values would be lost.\n"
           "On a terminal, import, export, pack, reconfigure and index builds show their\n"
           "  progress on stderr; redirected, stderr carries only the messages.\n";
}

}  // namespace

// Compares the whole flag, so it suits plain switches; an option stored with its value, such as
// --table=T, matches only if that value is given too.
bool ToolArguments::has(std::string_view flag) const {
    for (const std::string& f : flags)
        if (f == flag) return true;
    return false;
}

// Makes the file-local fail available to other source files, so that their messages and exit codes
// agree with those here.
int tool_failure(const std::string& message) {
    return fail(message);
}
int tool_usage_error(const std::string& message) {
    return usage_error(message);
}

// The span refers to a constant table that lives as long as the program, so it can be kept.
std::span<const ToolCommand> tool_commands() {
    return kCommands;
}

int run_tool(const std::vector<std::string>& argv) {
    ToolArguments a;
    std::vector<std::string> words;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& w = argv[i];
        // Help is printed as soon as the option is met, wherever it stands, and no command runs.
        if (w == "--help" || w == "-h") {
            print_help();
            return kExitDone;
        }
        if (w == "--dir") {
            // The folder is the next argument, whatever it looks like; when --dir is repeated, the
            // last folder counts.
            if (i + 1 == argv.size()) return usage_error("--dir needs a folder");
            a.folder = argv[++i];
        } else if (w == "--yes" || w == "--no-backup" || w == "--unique" ||
                   w == "--into-existing" || w.starts_with("--separator=") ||
                   w.starts_with("--code-page=") || w.starts_with("--table=")) {
            // Flags are stored whole and may stand before or behind the command; a handler asks
            // for the ones it uses.
            a.flags.push_back(w);
        } else if (w.starts_with("--")) {
            // Only a double dash marks an option here; a word with a single dash, other than -h,
            // goes on as an ordinary word.
            return usage_error("unknown option " + w);
        } else {
            words.push_back(w);
        }
    }
    if (words.empty()) return usage_error("no command");
    for (const ToolCommand& c : tool_commands()) {
        // A command name may have two words, so it is split at blanks and compared word by word.
        // From "index check SALES BYDATE", two parts match and the handler receives SALES and
        // BYDATE.
        std::istringstream name{std::string(c.name)};
        std::vector<std::string> parts;
        for (std::string p; name >> p;) parts.push_back(p);
        // This test must come before the comparison, which would otherwise read past the end of
        // the words.
        if (words.size() < parts.size()) continue;
        if (!std::equal(parts.begin(), parts.end(), words.begin())) continue;
        a.words.assign(words.begin() + static_cast<std::ptrdiff_t>(parts.size()), words.end());
        return c.run(a);
    }
    return usage_error("unknown command " + words[0]);
}

}  // namespace qb::utility
