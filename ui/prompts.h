// Prompts that wait for the user: "Press Enter to Continue", the [Y/N] question and the timed
// pause.  All of them print at the print position (ui/draw.h: locate, print_at).
//
// Typical use, an error on the message line:
//     beep();
//     message_line("Disk Full", MessageKind::error);
//     locate(25, 1);
//     set_colour(screen_highlight());
//     if (press_enter() == PromptEnd::escape) ...
#pragma once

#include <string_view>

#include "platform/key_codes.h"
#include "ui/draw.h"

namespace qb::ui {

enum class PromptEnd { enter, escape };

// Hides the cursor, prints "Press Enter to Continue" at the print position in screen highlight,
// and waits: Enter (or F10) and Esc end the prompt; the main-menu key returns to the main menu;
// every other key is ignored.
PromptEnd press_enter();

// A problem told on the message line (row 24, ui/draw.h message_line) and acknowledged with
// press_enter on row 25; rows 24 and 25 are blank in screen normal before and after, and screen
// normal is the colour.  The caller sounds the beep when the message wants one.
PromptEnd acknowledge_message(std::string_view text, MessageKind kind);

inline constexpr char kAnswerYes = 'Y';
inline constexpr char kAnswerNo = 'N';
inline constexpr char kAnswerEscape = platform::keys::kEscape;

// Prints "[Y/N] : " and the default answer (may be empty) at the print position in the current
// colour, with the cursor on the default.  Returns 'Y', 'N' or kAnswerEscape.  Enter or F10 take
// the default when there is one; any key whose upper-cased first letter is neither Y nor N (an
// Enter without a default, too) sounds the beep and is read again.  The answer is printed where
// the default stood, and the cursor hidden.
char ask_yes_no(std::string_view default_answer);

// Waits until a key is waiting (it is not read) or the clock's seconds reach now + seconds
// (modulo 60).  Never longer than `seconds` of real time, so a fixed test clock cannot hang it.
void timed_wait(int seconds);

}  // namespace qb::ui
