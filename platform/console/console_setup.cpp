/*
 * Chooses the key source, display and sound sink from the configuration and installs them in the
 * shared Console. A terminal session first prepares the terminal, then registers its restoration
 * for exit and signals, and only then builds the display and keys. Headless sessions skip all
 * terminal work. Failures come back as text; an empty string means success.
 */
#include "platform/console/console_setup.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console/display.h"
#include "platform/console/key_script.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen_text.h"
#include "platform/console/script_keys.h"
#include "platform/console/speakers.h"
#include "platform/console/terminal_display.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_mode.h"
#include "platform/machine_block.h"

namespace qb::console {
namespace {

// Exit and signal handlers take no context argument, so they find the state here; it must stay
// valid until the process ends.
ConsoleState* g_restore_state = nullptr;

void restore_at_exit() {
    if (g_restore_state != nullptr) leave_terminal(*g_restore_state);
}

void restore_on_signal(int signal_number) {
    if (g_restore_state != nullptr) restore_terminal(*g_restore_state);
    // Back to the default action before raising again, so the process still ends by this signal
    // and its parent sees that.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A window resize only has to interrupt the key wait, so that the display is redrawn.
void note_resize(int) {}

void install_resize_handler() {
    struct sigaction action {};
    action.sa_handler = note_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: poll() returns EINTR
    sigaction(SIGWINCH, &action, nullptr);
}

// A headless session without a script has no keyboard at all: the first key wait ends it.
class NoSessionKeys final : public KeySource {
  public:
    explicit NoSessionKeys(std::function<void()> end) : end_(std::move(end)) {}
    std::optional<std::string> next_key() override { return std::nullopt; }
    bool key_waiting() override { return false; }
    void discard_pending() override {}
    [[noreturn]] void out_of_keys() override {
        end_();
        // Keeps the noreturn promise should end_ come back.
        std::abort();
    }

  private:
    std::function<void()> end_;
};

// Only 0x08 is taken over from the user's terminal settings; every other value, a disabled erase
// key included, gives 0x7F. Needs original_termios filled in, hence a prepared terminal.
std::uint8_t erase_byte(const ConsoleState& state) {
    const cc_t erase = state.original_termios.c_cc[VERASE];
    return erase == 0x08 ? 0x08 : 0x7F;
}

// A key script wins over both headless and terminal keys. On a script error the installed key
// source stays as it was.
std::string install_keys(ConsoleState& state, platform::ScreenMemory& screen,
                         const platform::PlatformConfig& config,
                         std::function<void()> end_of_keys) {
    Console& c = console();
    if (!config.key_script.empty()) {
        ScriptParse script = load_key_script(config.key_script.str());
        if (!script.error.empty()) return script.error;
        // Holds screen by reference, so screen must outlive the key source. A snapshot that cannot
        // be written is reported and the script goes on.
        auto snapshot = [&screen](const std::string& path) {
            display_flush();
            std::string error;
            if (!write_screen_text(screen, path, &error))
                std::fprintf(stderr, "%s\n", error.c_str());
        };
        c.keys = std::make_unique<ScriptKeys>(std::move(script.steps), state.script_position,
                                              snapshot, std::move(end_of_keys));
    } else if (config.headless) {
        c.keys = std::make_unique<NoSessionKeys>(std::move(end_of_keys));
    } else {
        c.keys = std::make_unique<TerminalKeys>(erase_byte(state), default_escape_delay_ms(),
                                                [] { display_flush(); });
    }
    return {};
}

}  // namespace

void leave_terminal(ConsoleState& state) {
    if (!state.prepared) return;
    restore_terminal(state);
    write_to_terminal(farewell_text(platform::screen_memory()));
}

// Handlers are registered on the first call only; later calls just change which state gets
// restored.
void restore_terminal_on_exit(ConsoleState& state) {
    const bool first = g_restore_state == nullptr;
    g_restore_state = &state;
    if (!first) return;
    std::atexit(restore_at_exit);
    for (int signal_number :
         {SIGHUP, SIGTERM, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        std::signal(signal_number, restore_on_signal);
    }
}

std::string assemble_console(ConsoleState& state, platform::ScreenMemory& screen,
                             const platform::PlatformConfig& config,
                             std::function<void()> end_of_keys) {
    // A state already carrying the magic keeps its contents, so the script position and the shown
    // screen carry on from it; anything else is zeroed first.
    if (state.magic != kConsoleMagic) {
        std::memset(&state, 0, sizeof state);
        state.magic = kConsoleMagic;
    }
    Console& c = console();
    if (config.headless) {
        c.display = make_no_display();
        c.sounds = make_sound_log(config.sound_log.str());
    } else {
        if (!prepare_terminal(state))
            return "no terminal: standard input and output must be a terminal (or run headless)";
        restore_terminal_on_exit(state);
        install_resize_handler();
        c.display = std::make_unique<TerminalDisplay>(screen, state.shown,
                                                      detect_terminal_traits(config.monochrome));
        c.sounds = make_terminal_bell(config.bell);
    }
    return install_keys(state, screen, config, std::move(end_of_keys));
}

}  // namespace qb::console
