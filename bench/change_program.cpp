// One of the two programs the program-change benchmark bounces between (built as QBPING, started
// as QXMAIN, and QBPONG).  At start it draws its first screen and notes how long it took since
// the key that started it; then it reads the next key and starts the other program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/change_timing.h"
#include "framework/handover.h"
#include "framework/program_start.h"
#include "platform/console/display.h"
#include "platform/console/keyboard.h"
#include "platform/console/program_start.h"

#ifndef QB_NEXT_PROGRAM
#error "QB_NEXT_PROGRAM names the program to start next"
#endif

namespace {

void draw_first_screen() {
    qb::platform::ScreenMemory& screen = qb::platform::screen_memory();
    const char text[] = QB_NEXT_PROGRAM " is next";
    for (int column = 0; column < qb::platform::kScreenColumns; ++column) {
        screen.cells[column].character = column < int(sizeof text) - 1 ? text[column] : ' ';
        screen.cells[column].attribute = 0x1F;
    }
    ++screen.generation;
    qb::console::display_flush();
}

void write_samples(const qb::bench::ChangeTiming& timing) {
    const char* path = std::getenv("QB_BENCH_OUT");
    if (path == nullptr) return;
    if (std::FILE* out = std::fopen(path, "w")) {
        for (std::uint32_t i = 0; i < timing.changes; ++i)
            std::fprintf(out, "%u\n", timing.sample_ns[i]);
        std::fclose(out);
    }
}

}  // namespace

int main() {
    qb::framework::start_program("change benchmark", &qb::framework::no_file_manager);
    qb::bench::ChangeTiming& timing = qb::bench::change_timing();
    draw_first_screen();
    if (timing.key_read_ns != 0) {
        timing.sample_ns[timing.changes++] =
            static_cast<std::uint32_t>(qb::bench::monotonic_ns() - timing.key_read_ns);
    }
    if (timing.changes == qb::bench::kChangeSamples) {
        write_samples(timing);
        qb::console::end_session(0);
    }
    qb::console::read_key();
    timing.key_read_ns = qb::bench::monotonic_ns();
    qb::framework::make_program_directory_current();
    int error = qb::framework::start_program_file(QB_NEXT_PROGRAM);
    std::fprintf(stderr, "cannot start %s: error %d\n", QB_NEXT_PROGRAM, error);
    return 1;
}
