/*
 * Turns the command line into an Options value. One table holds the options, and getopt_long
 * reports a match as an index into it, so control goes from the argument straight to that entry's
 * apply function, which stores the value or refuses it with a reason. Parsing stops at the first
 * refusal, leaving Options partly filled. Values are checked for form alone: whether folders and
 * files exist is not tested here.
 */
#include "launcher/options.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

#include "records/cp437_text.h"

namespace qb::launcher {
namespace {

// "X=DIR" or "X=DIR:ro".
bool parse_drive(const std::string& text, ExtraDrive* drive) {
    // The shortest accepted text has three characters, such as "D=x". The cast to unsigned char is
    // needed because isalpha is undefined for negative char values.
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // Stored as a capital, so "d=/x" and "D=/x" name the same drive when letters are compared
    // later.
    drive->letter = upper(text[0]);
    drive->folder = text.substr(2);
    const std::string suffix = ":ro";
    // The folder must be longer than the suffix, so "D=/x:ro" gives "/x" read-only, while "D=:ro"
    // keeps ":ro" as a writable folder name. A folder whose own name ends in ":ro" needs the
    // suffix twice: "D=/x:ro:ro" gives "/x:ro".
    if (drive->folder.size() > suffix.size() &&
        drive->folder.compare(drive->folder.size() - suffix.size(), suffix.size(), suffix) == 0) {
        drive->read_only = true;
        drive->folder.resize(drive->folder.size() - suffix.size());
    }
    return !drive->folder.empty();
}

// Every option once: its name, its value (nullptr: none), its help line and what it sets.  The
// parser, the usage text and the README's table (checked by a test) all follow this list.
struct OptionSpec {
    const char* name;
    // Also shown in the usage text as the placeholder after the name. A non-null pointer is what
    // makes getopt_long demand a value.
    const char* value;
    const char* help;  // a "\n" continues the help on the next line
    // Receives an empty string for an option without a value. When it returns false it must have
    // set *error, since parse_options passes that text on unchanged.
    bool (*apply)(const std::string& value, Options* options, std::string* error);
};

// Order sets the usage text and the index each option is known by. The indexes must stay below 58,
// the code of ':', because parse_options tells ':', '?' (63) and 'h' (104) apart from indexes by
// value alone.
const OptionSpec kOptions[] = {
    {"data", "DIR", "data folder, mapped as drive C: (default: the current folder)",
     [](const std::string& v, Options* o, std::string*) {
         // A repeated option overwrites the earlier value, so the last --data wins; --drive is the
         // exception and adds to a list.
         o->data_folder = v;
         return true;
     }},
    {"drive", "X=DIR[:ro]", "map another drive letter to a folder (repeatable; :ro = read-only)",
     [](const std::string& v, Options* o, std::string* error) {
         ExtraDrive drive;
         if (!parse_drive(v, &drive)) {
             *error = "--drive wants X=DIR or X=DIR:ro, not \"" + v + "\"";
             return false;
         }
         // The same letter given twice is accepted here; the clash shows up when the drives are
         // mapped.
         o->drives.push_back(drive);
         return true;
     }},
    {"db", "NAME", "open this database at start",
     [](const std::string& v, Options* o, std::string*) {
         o->database = v;
         return true;
     }},
    {"headless", nullptr, "no terminal: the screen lives in memory only",
     [](const std::string&, Options* o, std::string*) {
         o->headless = true;
         return true;
     }},
    {"keys", "FILE", "read keys from a key script instead of the keyboard",
     [](const std::string& v, Options* o, std::string*) {
         o->key_script = v;
         return true;
     }},
    {"screen", "FILE", "write the last screen to FILE when the session ends",
     [](const std::string& v, Options* o, std::string*) {
         o->screen_dump = v;
         return true;
     }},
    {"sounds", "FILE", "log every sound to FILE",
     [](const std::string& v, Options* o, std::string*) {
         o->sound_log = v;
         return true;
     }},
    {"time", "\"YYYY-MM-DD HH:MM:SS\"", "a fixed system date and time",
     [](const std::string& v, Options* o, std::string* error) {
         // The flag is stored apart from the time because 0 is a valid time: 1970-01-01 00:00:00.
         o->fixed_time_set = parse_fixed_time(v, &o->fixed_time);
         if (!o->fixed_time_set) *error = "--time wants \"YYYY-MM-DD HH:MM:SS\"";
         return o->fixed_time_set;
     }},
    {"mono", nullptr, "monochrome display",
     [](const std::string&, Options* o, std::string*) {
         o->monochrome = true;
         return true;
     }},
    {"read-only", nullptr, "records may be viewed and entered, not changed or deleted",
     [](const std::string&, Options* o, std::string*) {
         o->read_only = true;
         return true;
     }},
    {"defer-commits", nullptr, "saved records are synced to disk when QXVIEW ends, not at once",
     [](const std::string&, Options* o, std::string*) {
         o->defer_commits = true;
         return true;
     }},
    {"bell", "off|bell|visual", "how beeps sound in a terminal",
     [](const std::string& v, Options* o, std::string* error) {
         // Stored before it is checked, which does no harm: a refused value makes parse_options
         // fail, and the launcher then ends.
         o->bell = v;
         if (v == "off" || v == "bell" || v == "visual") return true;
         *error = "--bell wants off, bell or visual";
         return false;
     }},
    {"printer", "TARGET", "printer output: a file, or \"|command args\" (no shell)",
     [](const std::string& v, Options* o, std::string*) {
         o->printer = v;
         // Records that the option was given, so that an empty target can be told from no
         // --printer at all, where a default may be chosen.
         o->printer_set = true;
         return true;
     }},
    {"printer-text", "raw|utf8",
     "printer bytes as produced (raw, the default), or as text for\na text queue: UTF-8 "
     "characters and LF line ends",
     [](const std::string& v, Options* o, std::string* error) {
         o->printer_utf8 = v == "utf8";
         if (v == "utf8" || v == "raw") return true;
         *error = "--printer-text wants raw or utf8";
         return false;
     }},
    {"program-dir", "DIR", "where the program files are",
     [](const std::string& v, Options* o, std::string*) {
         o->program_folder = v;
         return true;
     }},
    {"home", "DIR", "per-user folder with QX.CFG and links to the programs",
     [](const std::string& v, Options* o, std::string*) {
         o->home = v;
         return true;
     }},
    {"help", nullptr, "this text (also -h)",
     [](const std::string&, Options* o, std::string*) {
         o->help = true;
         return true;
     }},
    {"version", nullptr, "the version",
     [](const std::string&, Options* o, std::string*) {
         o->version = true;
         return true;
     }},
};

// Taken from the table itself, so a new entry needs no count changed by hand.
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));

// getopt_long's view of the table: the value it returns is the entry's index.
std::vector<option> long_options() {
    std::vector<option> list;
    for (int i = 0; i < kOptionCount; ++i) {
        // The null flag pointer makes getopt_long return the last field, the index, instead of
        // storing it somewhere. The names point into the static table, so they outlive the list.
        list.push_back(
            {kOptions[i].name, kOptions[i].value ? required_argument : no_argument, nullptr, i});
    }
    // getopt_long has no length argument; it stops at this all-zero entry.
    list.push_back({nullptr, 0, nullptr, 0});
    return list;
}

// Finds the entry by name so that -h keeps working when the table is reordered. The -1 for a
// missing entry would read as the end of the options in parse_options.
int help_index() {
    for (int i = 0; i < kOptionCount; ++i) {
        if (std::string_view(kOptions[i].name) == "help") return i;
    }
    return -1;
}

}  // namespace

// Leaves *seconds untouched when it returns false.
bool parse_fixed_time(const std::string& text, long long* seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The final %c catches trailing text: "2024-03-05 10:20:30" converts six fields, while the
    // same text followed by "x" converts seven and is refused. Fewer than six means that a part is
    // missing.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6) {
        return false;
    }
    // The tests for negative values are needed because %2d also accepts a sign, as in "-5". Day 31
    // passes here for any month; the test after timegm settles the real length. A leap second, 60,
    // is refused.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    // struct tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC, so the host's time zone has no effect: 1970-01-02 00:00:00
    // gives 86400. It also normalises the fields in place, which the next test relies on.
    std::time_t value = timegm(&parts);
    // timegm carries 31 February into March: refuse dates that do not exist.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) return false;
    *seconds = static_cast<long long>(value);
    return true;
}

bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    // getopt keeps its position in globals. Starting again at 1 lets the function be called more
    // than once in a process, and opterr 0 silences getopt's own messages, since the reason is
    // returned in *error.
    optind = 1;
    opterr = 0;
    const std::vector<option> options_of_getopt = long_options();
    for (;;) {
        int id = getopt_long(argc, argv, "h", options_of_getopt.data(), nullptr);
        // Turns the short form into the table index, so -h and --help run the same apply function.
        if (id == 'h') id = help_index();
        if (id == -1) break;
        if (id == '?' || id == ':') {
            std::string name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
            *error = "unknown option or missing value: " + name;
            return false;
        }
        if (id < 0 || id >= kOptionCount) {
            *error = "unknown option";
            return false;
        }
        // optarg is null for an option without a value, and building a std::string from null is
        // undefined, hence the empty string.
        if (!kOptions[id].apply(optarg ? optarg : "", options, error)) return false;
    }
    // What is left after the options is an argument without an option name. None is accepted, so
    // the first one is reported.
    if (optind < argc) {
        *error = std::string("unexpected argument: ") + argv[optind];
        return false;
    }
    return true;
}

// The text is built on the first call and kept in a static string, so the returned pointer stays
// valid and the caller must not free it.
const char* usage_text() {
    static const std::string text = [] {
        constexpr std::size_t kHelpColumn = 22;
        std::string out = "Usage: quillbase [options]\n";
        for (const OptionSpec& spec : kOptions) {
            std::string head = std::string("  --") + spec.name;
            if (spec.value != nullptr) head += std::string(" ") + spec.value;
            // Pads the head to column 22 when at least two blanks fit. "  --data DIR" has 12
            // characters and gets 10 blanks; "  --bell off|bell|visual" has 24, so its help
            // follows after two blanks and starts further right.
            head += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                                   : std::string("  ");
            std::string_view help = spec.help;
            // Each pass prints the help up to a newline, then replaces the head with 22 blanks so
            // that the next part lines up under the help column. The last part, or a help text
            // without a newline, is printed after the loop.
            for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;) {
                out += head + std::string(help.substr(0, end)) + "\n";
                head = std::string(kHelpColumn, ' ');
                help.remove_prefix(end + 1);
            }
            out += head + std::string(help) + "\n";
        }
        return out;
    }();
    return text.c_str();
}

// The names of every option, in the order of the usage text.
std::vector<std::string> option_names() {
    std::vector<std::string> names;
    for (const OptionSpec& spec : kOptions) names.emplace_back(spec.name);
    return names;
}

}  // namespace qb::launcher
