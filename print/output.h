// The output channel of the printing programs: where printed lines go (the screen, the printer or
// a text file), the destination screens that choose it, page ends, printer control strings and
// device errors.  One output per program run; both printing programs use it alike and pass their
// own title.
//
// The page settings (page length, left margin, form-feed kind and delay, the driver's strings)
// are session fields (SessionRecord::printing), so a printer chosen in one program stays in the
// next.  Everything else lives in the program's OutputState.
//
// Typical run:
//     printing::choose_destination("P r i n t   L a b e l :");
//     if (printing::output().destination == printing::kCancelled) ...back to the range screen
//     if (!printing::open_output()) { beep(); ...destination screen again }
//     printing::output_line(text);            // as often as needed
//     printing::end_of_page();                // uses and updates output().page_line/page_number
//     printing::finish_output();
//     return_to_main_menu();
#pragma once

#include <string>
#include <string_view>

namespace qb::printing {

enum Destination : int { kCancelled = -1, kScreen = 0, kPrinter = 1, kFile = 2 };

// PrintingState::output_target.
inline constexpr int kTargetNone = -1;
inline constexpr int kTargetScreenOrPrinter = 0;
inline constexpr int kTargetFile = 1;

// PrintingState::form_feed_kind.
inline constexpr int kFormFeedCharacter = 1;      // character 12
inline constexpr int kFormFeedPadFirstSheet = 2;  // padding, and a sheet pause before page 1
inline constexpr int kFormFeedDriverString = 3;

struct OutputState {
    int destination = kCancelled;
    std::string drive;      // "C:"; empty until the first destination screen
    std::string directory;  // "\DATA\" form
    std::string file_name = "QX.LST";
    std::string device;          // "SCRN:", the printer device, or drive+directory+name
    bool single_sheets = false;  // printer setup options; both off at program start
    bool compressed = false;
    int page_number = 1;  // the caller's page counters; open_output sets both to 1
    int page_line = 1;
};

// The program's one output state.
OutputState& output();

// The destination screens: the Screen / Printer / File menu (title + "  P r i n t   D e s t i n a
// t i o n"), the printer driver and setup screen for the printer, the file-name screen with the
// overwrite check for a file.  Sets output().destination (kCancelled when the user backed out),
// the device, and the session's page length and left margin.
void choose_destination(std::string_view title);

// Opens the channel for output().device (a file is replaced), makes the sheet pause for form-feed
// kind 2, sends the driver's initialisation string (and compressed-on when chosen) and sets the
// page counters to 1.  False, with destination = kCancelled, when the device cannot be opened.
bool open_output();

// Write `text` with (CR LF) or without a line end.  A device error shows "Print device ERROR."
// with Re-try / Exit to Main Menu; Exit ends the program (main menu).  Other errors go to the
// last-resort error report.
void output_line(std::string_view text);
void output_text(std::string_view text);

// Writes a printer control string: decimal character codes separated by blanks or commas
// ("27 15", "27,69").  An empty string writes nothing.
void send_codes(std::string_view codes);
// The characters a control string stands for (what send_codes writes).
std::string code_characters(std::string_view codes);

// Ends the page by the session's form-feed kind (or the sheet pause with single sheets): nothing
// when the page length is 0; page_number + 1 and page_line = 1.
void end_of_page();

// For the printer: closes and reopens the channel so that what was sent prints.  Then shows
// "Any Key" "Next Sheet" on row 24 and waits; Esc or the main-menu key stop the printing
// (stop_printing).
void sheet_pause();

// Compressed-off and reset strings, close, and for the printer the end-of-session screen (F1
// line feed, F2 form feed, F10 / Esc leave); the program-disk notice when output went to the
// program drive on floppies.  A second call only closes.
void finish_output();

// For the printer: closes and reopens the channel, so that what was sent so far prints now.
void print_sent_output();

// Closes channel 1 without the end codes or screens (the user went back before printing).
void cancel_output();

// Esc or the main-menu key while printing: finishes the output and returns to the main menu.
[[noreturn]] void stop_printing();

// The keyboard check after every printed line (report) or row (labels).  With single-step off a
// waiting key is read: Esc or the main-menu key stop the printing; for a file other keys are
// ignored, for the screen or the printer they open the pause.  In the pause (and always with
// single-step on) row 25 shows "SPACE" step_label "RETURN" "Cancel single-step    " "Esc"
// "Abort": Enter or F10 turn single-step off, Space on, Esc and the main-menu key stop; other keys
// are waited on (with a beep first when beep_on_other_keys).
void check_keyboard(bool* single_step, std::string_view step_label, bool beep_on_other_keys);

}  // namespace qb::printing
