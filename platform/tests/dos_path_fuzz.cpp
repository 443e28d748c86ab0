// Fuzzes DOS path resolution: whatever a user types as a file, folder or pattern name, the result
// is a DOS error or a host path inside the drive's folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace {

namespace fs = std::filesystem;
using namespace qb::platform;

// An empty g_root means the folders are not set up yet.
std::string g_root;
std::string g_base;

// Runs at normal exit, where errors no longer matter. An abort skips it, so the folder is still
// there after a finding.
void remove_base() {
    std::error_code ignored;
    fs::remove_all(g_base, ignored);
}

void set_up() {
    std::string error;
    if (!create_machine_block(&error)) std::abort();
    char pattern[] = "/tmp/qb-dos-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    fs::path base = fs::canonical(pattern);
    g_base = base.string();
    std::atexit(remove_base);
    fs::create_directories(base / "c" / "Data" / "Sub");
    fs::create_directories(base / "outside");
    std::ofstream(base / "c" / "Data" / "People.dbf") << "x";
    std::ofstream(base / "outside" / "SECRET.TXT") << "x";
    // Both links lead out of the drive, one as a folder and one as a file, so inputs can try to
    // escape through them.
    fs::create_symlink(base / "outside", base / "c" / "OUT");
    fs::create_symlink(base / "outside" / "SECRET.TXT", base / "c" / "Data" / "S.TXT");
    g_root = (base / "c").string();
    DriveMapping& drive = platform_config().drives[0];
    drive.letter = 'C';
    drive.host_root.assign(g_root);
    platform_config().current_drive = 'C';
}

// The added slash keeps a sibling such as "c2" from passing as inside "c".
bool inside_root(const std::string& host) {
    return host == g_root || host.compare(0, g_root.size() + 1, g_root + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_root.empty()) set_up();
    // An earlier input may have changed the directory; clearing it makes each input give the same
    // result when run alone.
    platform_config().drives[0].current_dir.clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Text before the first bar is the path and pattern, the rest a name to match. Without a bar
    // the whole input is the path.
    std::size_t split = text.find('|');
    std::string_view first = text.substr(0, split);
    for (bool for_create : {false, true}) {
        std::string host;
        int error = 0;
        if (resolve_dos_path(first, for_create, &host, &error)) {
            if (error != 0 || !inside_root(host)) std::abort();
            std::error_code failure;
            // The path as text may look inside while a link in it leads out, so the resolved path
            // is checked as well. It need not exist, as for_create allows new names.
            fs::path real = fs::weakly_canonical(host, failure);
            if (!failure && !inside_root(real.string())) std::abort();
        } else if (error == 0) {
            // A refusal must carry a DOS error, or callers would take it for success.
            std::abort();
        }
    }
    if (dos_change_directory(first) == 0) {
        std::string directory;
        dos_current_directory('C', &directory);
        // The configuration keeps the current directory in a field of 64 characters.
        if (directory.size() > 64) std::abort();
    }
    DosFindState state;
    DosDirEntry entry;
    if (dos_find_first(first, true, &state, &entry) == 0 && !is_dos_name(entry.name)) std::abort();
    // No result is expected here; the call just has to survive any pattern and name.
    if (split != std::string_view::npos) dos_name_matches(first, text.substr(split + 1));
    return 0;
}
