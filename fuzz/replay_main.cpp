// Runs a fuzz target once over each file it is given, or over each file of the folders it is
// given, so that every build replays the seeds without libFuzzer.  A folder with no files fails:
// a seed folder that moved must not turn the replay into a test of nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (!fs::is_directory(path)) {
            if (!replay(path)) return 1;
            ++replayed;
            continue;
        }
        int in_folder = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            if (!entry.is_regular_file()) continue;
            if (!replay(entry.path())) return 1;
            ++in_folder;
        }
        if (in_folder == 0) {
            std::fprintf(stderr, "replay: no seeds in %s\n", path.c_str());
            return 1;
        }
        replayed += in_folder;
    }
    std::printf("replayed %d seed(s)\n", replayed);
    return replayed > 0 ? 0 : 1;
}
