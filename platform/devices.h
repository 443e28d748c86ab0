// The character devices a program opens by name: "SCRN:" and the printer.
//
// SCRN: is teletype output into screen memory: characters at the cursor in the attribute of the
// cell they replace, CR to column 1, LF to the next row, BS one back, TAB to the next multiple of
// eight; past the last column the line wraps, past the last row the screen scrolls up one row.
//
// The printer (LPT1:, LPT2:, LPT3:, PRN) goes where PlatformConfig.printer_target says: a host
// file the output is appended to, or "|command arg ..." — the command is started with execvp and
// that argument vector (never through a shell) and reads the output on its standard input.  The
// target comes from the launcher's settings, never from data the programs read.
//
// A print command that stops reading for kPrinterTimeoutSeconds gives a device timeout (24)
// instead of blocking the program, and so does one that does not end that long after its input
// was closed (it is then killed).
#pragma once

#include <sys/types.h>
#include <string_view>

namespace qb::platform {

// Writes bytes to screen memory as a teletype does.
void screen_teletype(std::string_view bytes);

enum class DeviceKind { none, screen, printer };

// The device a DOS name stands for ("SCRN:", "LPT1:", "PRN", case-insensitive), or none.
DeviceKind device_named(std::string_view dos_name);

inline constexpr int kPrinterTimeoutSeconds = 30;

struct PrinterChannel {
    int fd = -1;
    pid_t command = -1;  // the print command, or -1 for a file
};

// Opens the printer target: 25 when none is set or it cannot be started, 70 when the file is
// not writable.
int open_printer(PrinterChannel* channel);
// 25 when the target fails (a print command that ended), 24 on a timeout, 61 on a full disk.
int write_printer(PrinterChannel& channel, std::string_view bytes);
// Closes the channel and waits for the print command; 25 when it failed, 24 when it hung.
int close_printer(PrinterChannel* channel);

}  // namespace qb::platform
