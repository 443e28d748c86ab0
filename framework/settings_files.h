// The two settings files that outlive a session, and the screen colours derived from them.
//
// Both are files of 256-byte records of which only record 1 is used; integers are 16-bit little
// endian, texts are blank padded.  The codecs below are pure over bytes: every byte is untrusted,
// a record shorter than 256 bytes reads as if the missing bytes were zero.
//
// QX.CFG (program directory), record 1:
//   offset  size  meaning
//        0     2  data drive, e.g. "C:"
//        2    64  data directory, empty or ending in a backslash, blank padded
//       66     8  database name, blank padded (blank = no database)
//       74     2  help mode
//       76     1  printer letter (blank = none)
//       77     2  screen adapter type
//       79   177  unused (written as blanks)
//
// name.DRF (data directory), record 1:
//   offset  size  meaning
//        0     2  screen set base foreground
//        2     2  alternate set base foreground
//        4     2  message set base foreground
//        6     2  base background
//        8     2  border colour
//       10     2  value colour
//       12     2  key colour
//       14     2  bar colour
//       16  8 x 5 index names 1 to 5, blank padded (blank = no index)
//       56     2  primary index number (0 = record-number order)
//       58     2  display mode
//       60     2  calc mode
//       62     2  reserved, written as 0
//       64    10  creation date, MM-DD-YYYY
//       74    10  last-update date, MM-DD-YYYY
//       84     1  input form letter
//       85     1  report letter
//       86     1  label letter
//       87     1  search letter
//       88     1  fourth default letter
//       89  2 x 5 index flags 1 to 5
//       99     2  beep mode
//      101   155  unused
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "records/session_record.h"

namespace qb::framework {

inline constexpr std::size_t kSettingsRecordBytes = 256;
using SettingsRecord = std::array<std::uint8_t, kSettingsRecordBytes>;

// Record 1 of QX.CFG.
struct QxConfig {
    std::string data_drive;     // "C:"
    std::string data_dir;       // trailing blanks removed
    std::string database_name;  // trailing blanks removed
    std::int16_t help_mode = 0;
    std::string printer_letter;  // "" or one character
    std::int16_t adapter_type = 0;
};

SettingsRecord encode_qx_config(const QxConfig& config);
// Fails (false, *out untouched) when the record is empty or its data drive is not a letter and a
// colon, or a text field holds control characters: such a file was not written by us.
bool decode_qx_config(std::span<const std::uint8_t> bytes, QxConfig* out);
QxConfig qx_config_from_session(const SessionRecord& session);
// The launcher's way to restore the last session's locations and choices.
void apply_qx_config(const QxConfig& config, SessionRecord* session);

// Record 1 of a .DRF file.
struct DrfRecord {
    std::int16_t screen_base = 0, alternate_base = 0, message_base = 0;
    std::int16_t background = 0, border = 0, value = 0, key = 0, bar = 0;
    std::array<std::string, kMaxIndexes> index_names;  // trailing blanks removed
    std::int16_t primary_index = 0;
    std::int16_t display_mode = 0;
    std::int16_t calc_mode = 0;
    std::string created;  // "MM-DD-YYYY"
    std::string updated;
    char input_form_letter = ' ', report_letter = ' ', label_letter = ' ';
    char search_letter = ' ', fourth_letter = ' ';
    std::array<std::uint16_t, kMaxIndexes> index_flags = {};
    std::int16_t beep_mode = 0;
};

// Writes every field of the record into bytes (the unused tail is left as it is).
void encode_drf(const DrfRecord& drf, SettingsRecord* bytes);
DrfRecord decode_drf(std::span<const std::uint8_t> bytes);

// "MM-DD-YYYY", the form of the two dates in a .DRF file.
std::string drf_date(const platform::DateTime& when);

// The record written when a database has no .DRF file: the session's colours, both dates today,
// no letters, no indexes, record-number order, display, calc and beep mode 1.  The index flags
// stay zero: no index is listed.
DrfRecord default_drf(const ColourTable& colours, const platform::DateTime& today);

// The settings a .DRF record gives the session (load steps 2, 3 and 5 without the description
// files): colours unless the display is monochrome, index names and flags, primary index, the
// modes and the letters as stored.  The colour pairs are derived afterwards.
void apply_drf(const DrfRecord& drf, SessionRecord* session);

// Rewrites the index names, flags and primary index of an existing record in place, keeping every
// other byte (after an index that could not be opened was dropped from the list).
void patch_index_list(const DatabaseState& database, SettingsRecord* bytes);

// Rewrites the display and calc modes and the five default letters in place (QXVIEW, when the
// user changes one of them); every other byte is kept.
void patch_modes_and_letters(const SessionRecord& session, SettingsRecord* bytes);

// Fills the highlight, reverse and blink pairs of all three sets from their normal foregrounds
// and the base background, by display type (4, 2, anything else).
void derive_colours(std::int16_t display_type, ColourTable* colours);

// When screen normal has equal foreground and background nothing could be read: every set goes
// back to 7 on 0 / 15 on 0 / 0 on 7 / 16 on 7 and the value, key and bar colours to 7.  The
// border is left alone.  Returns true when it reset.
bool apply_colour_defaults(ColourTable* colours);

}  // namespace qb::framework
