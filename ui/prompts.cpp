/*
 * Prints a prompt, then reads keys in a loop until one settles it; timed_wait only looks for a key
 * and leaves it unread. press_enter and ask_yes_no start from the shared print position, so
 * acknowledge_message has to locate row 25 before it calls press_enter.
 */
#include "ui/prompts.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/key_codes.h"
#include "records/cp437_text.h"
#include "ui/colours.h"
#include "ui/cursor.h"
#include "ui/draw.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

// An empty key gives a zero character, which matches neither answer.
char upper_first(std::string_view key) {
    return key.empty() ? '\0' : upper(key[0]);
}

bool is_enter(std::string_view key) {
    return key == std::string_view(&keys::kEnter, 1) || is_f10(key);
}

}  // namespace

PromptEnd press_enter() {
    hide_cursor();
    ColourPair colour = screen_highlight();
    static constexpr std::string_view kText = "Press Enter to Continue";
    scr_write(screen_fields(), print_row(), print_column(), colour.foreground, colour.background,
              kText);
    for (;;) {
        std::string key = read_key();
        if (is_enter(key)) return PromptEnd::enter;
        if (key == std::string(1, keys::kEscape)) return PromptEnd::escape;
        if (is_main_menu_key(key)) leave_by_main_menu_key();
    }
}

PromptEnd acknowledge_message(std::string_view text, MessageKind kind) {
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
    message_line(text, kind);
    locate(25, 1);
    set_colour(screen_highlight());
    const PromptEnd end = press_enter();
    set_colour(screen_normal());
    clear_line(24);
    clear_line(25);
    return end;
}

char ask_yes_no(std::string_view default_answer) {
    // Row and column are taken before anything is printed. The prompt text is 8 cells long, so
    // from column 10 the answer stands at column 18.
    int row = print_row();
    int answer_column = print_column() + 8;
    print("[Y/N] : ");
    print(default_answer);
    place_cursor(row, answer_column);
    show_overwrite_cursor();
    for (;;) {
        std::string key = read_key();
        if (key == std::string(1, keys::kEscape)) {
            hide_cursor();
            return kAnswerEscape;
        }
        // With a default of "yes", Enter answers Y; without a default, Enter stands for itself and
        // is refused with a beep.
        char answer = (is_enter(key) && !default_answer.empty()) ? upper_first(default_answer)
                                                                 : upper_first(key);
        if (answer == kAnswerYes || answer == kAnswerNo) {
            print_at(row, answer_column, std::string(1, answer));
            hide_cursor();
            return answer;
        }
        beep();
    }
}

void timed_wait(int seconds) {
    // Starting at second 58, a wait of 5 aims at second 3.
    int target = (platform::now().second + seconds) % 60;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!key_waiting() && platform::now().second != target &&
           std::chrono::steady_clock::now() < deadline) {
        // The pause keeps the loop from spinning the processor at full load.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace qb::ui
