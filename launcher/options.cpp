#include "launcher/options.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <ctime>

#include "records/cp437_text.h"

namespace qb::launcher {
namespace {

enum OptionId {
    kData = 256,
    kDrive,
    kDb,
    kHeadless,
    kKeys,
    kTime,
    kScreen,
    kSounds,
    kMono,
    kReadOnly,
    kDeferCommits,
    kPrinter,
    kPrinterText,
    kProgramDir,
    kHome,
    kBell,
    kHelp,
    kVersion,
};

const option kLongOptions[] = {
    {"data", required_argument, nullptr, kData},
    {"drive", required_argument, nullptr, kDrive},
    {"db", required_argument, nullptr, kDb},
    {"headless", no_argument, nullptr, kHeadless},
    {"keys", required_argument, nullptr, kKeys},
    {"time", required_argument, nullptr, kTime},
    {"screen", required_argument, nullptr, kScreen},
    {"sounds", required_argument, nullptr, kSounds},
    {"mono", no_argument, nullptr, kMono},
    {"read-only", no_argument, nullptr, kReadOnly},
    {"defer-commits", no_argument, nullptr, kDeferCommits},
    {"printer", required_argument, nullptr, kPrinter},
    {"printer-text", required_argument, nullptr, kPrinterText},
    {"program-dir", required_argument, nullptr, kProgramDir},
    {"home", required_argument, nullptr, kHome},
    {"bell", required_argument, nullptr, kBell},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// "X=DIR" or "X=DIR:ro".
bool parse_drive(const std::string& text, ExtraDrive* drive) {
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    drive->letter = upper(text[0]);
    drive->folder = text.substr(2);
    const std::string suffix = ":ro";
    if (drive->folder.size() > suffix.size() &&
        drive->folder.compare(drive->folder.size() - suffix.size(), suffix.size(), suffix) == 0) {
        drive->read_only = true;
        drive->folder.resize(drive->folder.size() - suffix.size());
    }
    return !drive->folder.empty();
}

bool apply_option(int id, const std::string& value, Options* options, std::string* error) {
    switch (id) {
        case kData:
            options->data_folder = value;
            return true;
        case kDrive: {
            ExtraDrive drive;
            if (!parse_drive(value, &drive)) {
                *error = "--drive wants X=DIR or X=DIR:ro, not \"" + value + "\"";
                return false;
            }
            options->drives.push_back(drive);
            return true;
        }
        case kDb:
            options->database = value;
            return true;
        case kHeadless:
            options->headless = true;
            return true;
        case kKeys:
            options->key_script = value;
            return true;
        case kTime:
            options->fixed_time_set = parse_fixed_time(value, &options->fixed_time);
            if (!options->fixed_time_set) *error = "--time wants \"YYYY-MM-DD HH:MM:SS\"";
            return options->fixed_time_set;
        case kScreen:
            options->screen_dump = value;
            return true;
        case kSounds:
            options->sound_log = value;
            return true;
        case kMono:
            options->monochrome = true;
            return true;
        case kReadOnly:
            options->read_only = true;
            return true;
        case kDeferCommits:
            options->defer_commits = true;
            return true;
        case kPrinter:
            options->printer = value;
            options->printer_set = true;
            return true;
        case kPrinterText:
            options->printer_utf8 = value == "utf8";
            if (value == "utf8" || value == "raw") return true;
            *error = "--printer-text wants raw or utf8";
            return false;
        case kProgramDir:
            options->program_folder = value;
            return true;
        case kHome:
            options->home = value;
            return true;
        case kBell:
            options->bell = value;
            if (value == "off" || value == "bell" || value == "visual") return true;
            *error = "--bell wants off, bell or visual";
            return false;
        case kHelp:
            options->help = true;
            return true;
        case kVersion:
            options->version = true;
            return true;
    }
    *error = "unknown option";
    return false;
}

}  // namespace

bool parse_fixed_time(const std::string& text, long long* seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6) {
        return false;
    }
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    std::time_t value = timegm(&parts);
    // timegm carries 31 February into March: refuse dates that do not exist.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) return false;
    *seconds = static_cast<long long>(value);
    return true;
}

bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    optind = 1;
    opterr = 0;
    for (;;) {
        int id = getopt_long(argc, argv, "h", kLongOptions, nullptr);
        if (id == 'h') id = kHelp;
        if (id == -1) break;
        if (id == '?' || id == ':') {
            std::string name = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
            *error = "unknown option or missing value: " + name;
            return false;
        }
        if (!apply_option(id, optarg ? optarg : "", options, error)) return false;
    }
    if (optind < argc) {
        *error = std::string("unexpected argument: ") + argv[optind];
        return false;
    }
    return true;
}

const char* usage_text() {
    return "Usage: quillbase [options]\n"
           "  --data DIR          data folder, mapped as drive C: (default: the current folder)\n"
           "  --drive X=DIR[:ro]  map another drive letter to a folder (repeatable; :ro = "
           "read-only)\n"
           "  --db NAME           open this database at start\n"
           "  --headless          no terminal: the screen lives in memory only\n"
           "  --keys FILE         read keys from a key script instead of the keyboard\n"
           "  --screen FILE       write the last screen to FILE when the session ends\n"
           "  --sounds FILE       log every sound to FILE\n"
           "  --time \"YYYY-MM-DD HH:MM:SS\"  a fixed system date and time\n"
           "  --mono              monochrome display\n"
           "  --read-only         records may be viewed and entered, not changed or deleted\n"
           "  --defer-commits     saved records are synced to disk when QXVIEW ends, not at once\n"
           "  --bell off|bell|visual  how beeps sound in a terminal\n"
           "  --printer TARGET    printer output: a file, or \"|command args\" (no shell)\n"
           "  --printer-text raw|utf8\n"
           "                      printer bytes as produced (raw, the default), or as text for\n"
           "                      a text queue: UTF-8 characters and LF line ends\n"
           "  --program-dir DIR   where the program files are\n"
           "  --home DIR          per-user folder with QX.CFG and links to the programs\n"
           "  -h, --help, --version\n";
}

}  // namespace qb::launcher
