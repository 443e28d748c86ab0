// Benchmark: the time from the key that starts another program to that program's first screen.
// Two tiny programs exec each other through the real launcher, headless, a key from the script
// read in between; each change is timed with the monotonic clock in the machine block.  Prints
// the median, the 90th percentile and the slowest of 1000 changes.  Goal: median under 5 ms.
//
// A second figure uses the real programs over the demo database: V on the main menu starts
// QXVIEW, which returns to QXMAIN at once; the session's wall time over 500 such round trips,
// less that of a session without keys, per program change.  It includes drawing the main menu
// and the loading screens, so it is an upper bound of the first figure's kind.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/change_timing.h"

namespace fs = std::filesystem;

namespace {

fs::path make_folder() {
    std::string pattern = (fs::temp_directory_path() / "qb_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

int run(std::vector<std::string> words) {
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_launcher(const fs::path& root, const std::string& program_dir, const fs::path& keys) {
    std::vector<std::string> words = {
        QB_LAUNCHER_PATH,         "--headless", "--data",     (root / "data").string(), "--home",
        (root / "home").string(), "--keys",     keys.string()};
    if (!program_dir.empty()) words.insert(words.end(), {"--program-dir", program_dir});
    return run(words);
}

double seconds_of(const fs::path& root, const fs::path& keys, int* code) {
    auto start = std::chrono::steady_clock::now();
    *code = run_launcher(root, "", keys);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The real QXMAIN and QXVIEW over the demo database.  Returns false when they could not run.
bool real_programs(const fs::path& root) {
    constexpr int kRoundTrips = 500;
    fs::create_directories(root / "real" / "data");
    if (run({QB_MAKE_DEMO_PATH, QB_DEMO_CSV_PATH, (root / "real" / "data").string()}) != 0) {
        return false;
    }
    const fs::path real = root / "real";
    std::ofstream(real / "open.txt") << "<Enter>";  // picks the demo database, saves QX.CFG
    std::ofstream(real / "none.txt") << "";
    std::ofstream(real / "trips.txt") << std::string(kRoundTrips, 'V');
    int code = 0;
    seconds_of(real, real / "open.txt", &code);
    double baseline = seconds_of(real, real / "none.txt", &code);
    double trips = seconds_of(real, real / "trips.txt", &code);
    if (code != 3) return false;
    std::printf(
        "real programs, QXMAIN -> QXVIEW -> QXMAIN, %d changes: %.3f ms per change "
        "(session start %.3f ms)\n",
        2 * kRoundTrips, (trips - baseline) * 1000 / (2 * kRoundTrips), baseline * 1000);
    return true;
}

double ms(std::uint32_t ns) {
    return ns / 1e6;
}

}  // namespace

int main() {
    fs::path root = make_folder();
    fs::create_directories(root / "data");
    fs::create_directories(root / "programs");
    fs::create_symlink(QB_PING_PATH, root / "programs" / "QXMAIN");
    fs::create_symlink(QB_PONG_PATH, root / "programs" / "QBPONG");
    std::ofstream(root / "keys.txt") << std::string(qb::bench::kChangeSamples + 1, 'k');
    setenv("QB_BENCH_OUT", (root / "samples.txt").c_str(), 1);
    int code = run_launcher(root, (root / "programs").string(), root / "keys.txt");
    unsetenv("QB_BENCH_OUT");
    std::vector<std::uint32_t> samples;
    std::ifstream in(root / "samples.txt");
    for (std::uint32_t ns; in >> ns;) samples.push_back(ns);
    if (code != 0 || samples.size() != qb::bench::kChangeSamples) {
        std::fprintf(stderr, "program_change: the chain ended with %d after %zu changes\n", code,
                     samples.size());
        fs::remove_all(root);
        return 1;
    }
    std::sort(samples.begin(), samples.end());
    std::printf(
        "program change, key to first screen, %zu changes: median %.3f ms, p90 %.3f ms, "
        "max %.3f ms (goal: median under 5 ms)\n",
        samples.size(), ms(samples[samples.size() / 2]), ms(samples[samples.size() * 9 / 10]),
        ms(samples.back()));
    bool real_ok = real_programs(root);
    fs::remove_all(root);
    if (!real_ok) std::fprintf(stderr, "program_change: the real programs did not run\n");
    return real_ok ? 0 : 1;
}
