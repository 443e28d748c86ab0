// The console calls of platform/display.h over the machine block.
#include <cstdio>
#include <cstdlib>

#include "platform/console/console_setup.h"
#include "platform/console/display.h"
#include "platform/console/screen_text.h"
#include "platform/console/terminal_mode.h"
#include "platform/console/terminal_room.h"
#include "platform/machine_block.h"
#include "platform/platform_config.h"

namespace qb::console {
namespace {

// Stays null until block_state first runs in this process, which is how console_restore_terminal
// knows there is nothing to undo.
console::ConsoleState* g_state = nullptr;

console::ConsoleState& block_state() {
    if (g_state == nullptr) {
        g_state = reinterpret_cast<console::ConsoleState*>(platform::key_script_bytes().data());
        // The area starts zero-filled, so only the first user finds no magic and initialises it.
        // Later programs find it set and keep the saved termios, the shown cells and the script
        // position.
        if (g_state->magic != console::kConsoleMagic) {
            *g_state = console::ConsoleState{};
            // Must follow the assignment above, which zeroes the magic along with everything else.
            g_state->magic = console::kConsoleMagic;
        }
    }
    return *g_state;
}

// A key script (or a headless session) has no more keys: the session ends with status 3.
[[noreturn]] void end_of_keys() {
    // Flushing comes before the dump and exit, so the glass also shows the final screen.
    display_flush();
    write_screen_dump();
    std::exit(3);
}

}  // namespace

void console_prepare_terminal() {
    console::ConsoleState& state = block_state();
    if (platform::platform_config().headless) return;
    // The exit-time restore is registered only when prepare_terminal returns true.
    if (console::prepare_terminal(state)) console::restore_terminal_on_exit(state);
    console::ask_for_room();
}

void console_start() {
    const std::string error = console::assemble_console(block_state(), platform::screen_memory(),
                                                        platform::platform_config(), end_of_keys);
    if (error.empty()) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
}

void console_restore_terminal() {
    // Tests the cached pointer instead of calling block_state, so restoring never initialises the
    // block.
    if (g_state != nullptr) console::leave_terminal(*g_state);
}

void write_screen_dump() {
    const platform::PlatformConfig& config = platform::platform_config();
    if (config.screen_dump.empty()) return;
    std::string error;
    if (!console::write_screen_text(platform::screen_memory(), config.screen_dump.str(), &error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

}  // namespace qb::console
