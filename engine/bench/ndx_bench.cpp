// Index micro-benchmark: inserts, seeks and a full forward walk over an in-memory disk.
//   ndx_bench [entries]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "engine/memory_file.h"
#include "engine/ndx_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, long count, double seconds) {
    std::printf("%-28s %8ld ops  %8.3f s  %10.0f ops/s\n", what, count, seconds, count / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qb::engine;
    long n = argc > 1 ? std::atol(argv[1]) : 65535;
    for (KeyType type : {KeyType::character, KeyType::numeric}) {
        auto disk = std::make_shared<MemoryDisk>();
        std::unique_ptr<NdxFile> index;
        IndexInfo info{"KEY", type, 12, false};
        if (!NdxFile::create(std::make_unique<MemoryFile>(disk), info, &index).ok()) return 1;
        std::mt19937 rng(1);
        auto key = [&](std::uint32_t v) {
            return type == KeyType::character ? "K" + std::to_string(v) : numeric_key(v);
        };
        std::printf("%s keys\n", type == KeyType::character ? "character(12)" : "numeric");
        auto start = Clock::now();
        for (long r = 1; r <= n; ++r)
            if (!index->insert(key(rng() % 100000), static_cast<std::uint32_t>(r)).ok()) return 1;
        report("insert (random order)", n, seconds_since(start));
        start = Clock::now();
        std::uint32_t rec = 0;
        for (long i = 0; i < n; ++i) (void)index->seek(key(rng() % 100000), &rec);
        report("seek", n, seconds_since(start));
        start = Clock::now();
        long steps = 0;
        index->first();
        while (index->next(&rec).ok()) ++steps;
        report("next (full walk)", steps, seconds_since(start));
        std::printf("file: %u pages\n", index->page_count());
    }
    return 0;
}
