// One step of a test chain: QXTEST1 (started as QXMAIN), QXTEST2 and QXTEST3 are this file built
// with CHAIN_STEP 1, 2 and 3.  Each step checks what the steps before it left in the machine
// block (screen memory, a far-memory block, the session record), adds its own mark, reads one key
// from the script and starts the next step by its DOS name.  The last step reads one more key:
// q ends the session normally, x aborts (a crash), k kills the program outright, w waits until a
// signal ends it, anything else is a failure.
//
// A failed check is written on row 20 ("FAIL step N: ...") and ends the session with code 9.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "framework/handover.h"
#include "framework/program_start.h"
#include "platform/console/keyboard.h"
#include "platform/console/program_start.h"
#include "platform/far_memory.h"
#include "platform/key_codes.h"
#include "platform/machine_block.h"
#include "platform/session.h"

#ifndef CHAIN_STEP
#error "CHAIN_STEP must be 1, 2 or 3"
#endif

namespace {

constexpr int kStep = CHAIN_STEP;
constexpr int kLastStep = 3;
constexpr std::size_t kFarBytes = 4000;
constexpr int kFailRow = 20;

void put_row(int row, std::string_view text) {
    qb::platform::ScreenMemory& screen = qb::platform::screen_memory();
    for (int column = 0; column < qb::platform::kScreenColumns; ++column) {
        qb::platform::ScreenCell& cell =
            screen.cells[(row - 1) * qb::platform::kScreenColumns + column];
        cell.character = column < static_cast<int>(text.size()) ? text[column] : ' ';
        cell.attribute = 0x1F;
    }
    ++screen.generation;
}

std::string row_text(int row) {
    const qb::platform::ScreenMemory& screen = qb::platform::screen_memory();
    std::string text;
    for (int column = 0; column < qb::platform::kScreenColumns; ++column) {
        text += static_cast<char>(
            screen.cells[(row - 1) * qb::platform::kScreenColumns + column].character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

[[noreturn]] void fail(const std::string& what) {
    put_row(kFailRow, "FAIL step " + std::to_string(kStep) + ": " + what);
    qb::console::end_session(9);
}

void expect(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// What the launcher filled; every later step checks that it is still there.
void check_launcher_fields(const qb::SessionRecord& s) {
    expect(s.program_drive == "P:", "program drive " + s.program_drive.str());
    expect(s.data_drive == "C:", "data drive");
    expect(s.rule_char == 205, "rule char");
    expect(s.keys.main_menu.str() == qb::platform::keys::extended(qb::platform::keys::kScanAltF10),
           "main-menu key");
    expect(s.keys.f[10].str() == qb::platform::keys::f(10), "F10 key");
    expect(s.tables.function_names.view().substr(0, 4) == "ASC(", "function names");
    expect(s.tables.month_names[1] == "January", "month names");
    expect(!s.tables.error_classes[5].empty(), "error classes");
    expect(s.printing.output_target == -1, "output target");
}

std::string far_text(qb::platform::Segment segment) {
    std::string bytes;
    if (!qb::platform::far_copy_from(segment, 0, 16, &bytes)) fail("far block gone");
    return bytes.substr(0, bytes.find('\0'));
}

// The far block holds "chain" and one digit per step so far.
void check_and_mark(qb::SessionRecord& s) {
    std::string marks = "chain";
    for (int step = 1; step < kStep; ++step) marks += static_cast<char>('0' + step);
    if (kStep == 1) {
        expect(s.handover_code == 0 && s.module_option == 0, "record not fresh");
        expect(qb::platform::screen_memory().cells[0].character == 0, "screen not fresh");
        s.database.scratch_segment = qb::platform::far_allocate(kFarBytes);
        expect(s.database.scratch_segment != 0, "far allocation");
        qb::platform::far_copy_to(s.database.scratch_segment, 0, marks);
    } else {
        expect(s.module_option == kStep - 1, "module option " + std::to_string(s.module_option));
        expect(s.handover_code == 100 + kStep - 1, "handover code");
        expect(far_text(s.database.scratch_segment) == marks,
               "far bytes " + far_text(s.database.scratch_segment));
        std::string previous = "step " + std::to_string(kStep - 1) + " key ";
        previous += static_cast<char>('a' + kStep - 2);
        expect(row_text(kStep - 1) == previous, "screen row " + row_text(kStep - 1));
    }
    marks += static_cast<char>('0' + kStep);
    qb::platform::far_copy_to(s.database.scratch_segment, 0, marks);
    s.module_option = kStep;
    s.handover_code = static_cast<std::int16_t>(100 + kStep);
}

// The signals a user or the system sends to end a program (the launcher ignores or passes them
// on) must reach the first program with their default handling; the rest of the chain inherits
// it through exec.  The first one found otherwise, or 0.
int signal_not_default() {
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
            return signal_number;
    }
    return 0;
}

// Tells the test it is waiting (the file named by QB_CHAIN_WAITING), then waits to be ended.
[[noreturn]] void wait_to_be_ended() {
    const char* mark = std::getenv("QB_CHAIN_WAITING");
    if (std::FILE* file = mark != nullptr ? std::fopen(mark, "w") : nullptr) std::fclose(file);
    for (;;) pause();
}

void finish() {
    std::string key = qb::console::read_key();
    if (key == "q") qb::console::end_session(0);
    if (key == "x") std::abort();
    // A kill leaves the program no chance to put anything right: the launcher must.
    if (key == "k") raise(SIGKILL);
    if (key == "w") wait_to_be_ended();
    fail("unexpected last key");
}

}  // namespace

int main() {
    const int not_default = signal_not_default();
    qb::framework::start_program(("QXTEST" + std::to_string(kStep)).c_str(),
                                 &qb::framework::no_file_manager);
    qb::SessionRecord& s = qb::platform::session();
    check_launcher_fields(s);
    expect(not_default == 0, "signal " + std::to_string(not_default) + " not default");
    check_and_mark(s);
    std::string key = qb::console::read_key();
    std::string expected(1, static_cast<char>('a' + kStep - 1));
    expect(key == expected, "key " + key);
    put_row(kStep, "step " + std::to_string(kStep) + " key " + key);
    if (kStep == kLastStep) finish();
    expect(qb::framework::make_program_directory_current() == 0, "program directory");
    int error = qb::framework::start_program_file("QXTEST" + std::to_string(kStep + 1));
    fail("start of the next step: error " + std::to_string(error));
}
