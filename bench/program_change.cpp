// Benchmark: the time from the key that starts another program to that program's first screen.
// Two tiny programs exec each other through the real launcher, headless, a key from the script
// read in between; each change is timed with the monotonic clock in the machine block.  Prints
// the median, the 90th percentile and the slowest of 1000 changes.  Goal: median under 5 ms.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

int run_launcher(const fs::path& root) {
    const std::string launcher = QB_LAUNCHER_PATH;
    pid_t child = fork();
    if (child == 0) {
        setenv("QB_BENCH_OUT", (root / "samples.txt").c_str(), 1);
        execl(launcher.c_str(), launcher.c_str(), "--headless", "--data", (root / "data").c_str(),
              "--home", (root / "home").c_str(), "--program-dir", (root / "programs").c_str(),
              "--keys", (root / "keys.txt").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    int code = run_launcher(root);
    std::vector<std::uint32_t> samples;
    std::ifstream in(root / "samples.txt");
    for (std::uint32_t ns; in >> ns;) samples.push_back(ns);
    fs::remove_all(root);
    if (code != 0 || samples.size() != qb::bench::kChangeSamples) {
        std::fprintf(stderr, "program_change: the chain ended with %d after %zu changes\n", code,
                     samples.size());
        return 1;
    }
    std::sort(samples.begin(), samples.end());
    std::printf(
        "program change, key to first screen, %zu changes: median %.3f ms, p90 %.3f ms, "
        "max %.3f ms (goal: median under 5 ms)\n",
        samples.size(), ms(samples[samples.size() / 2]), ms(samples[samples.size() * 9 / 10]),
        ms(samples.back()));
    return 0;
}
