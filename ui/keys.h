// Reading keys.  A key string is one character (an ordinary key) or a zero character followed by
// the scan code (an extended key), the form the session's key table holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/session_record.h"

namespace qb::ui {

// Waits for a key without echo and returns its key string.
std::string read_key();
// True when a key is waiting; it stays in the buffer.
bool key_waiting();

// The key string of a 16-bit key code: the low byte is the character of an ordinary key; an
// extended key has 0 there and its scan code in the high byte.
std::string key_string(std::uint16_t code);
// True when `key` is the key-table entry `entry` (an empty entry matches nothing).
bool is_key(std::string_view key, const KeyString& entry);
// True for the session's main-menu key.
bool is_main_menu_key(std::string_view key);
// True for F1 to F10 of the session's key table.
bool is_function_key(std::string_view key);
// True for F10 of the session's key table.
bool is_f10(std::string_view key);
// True for the Esc key.
bool is_escape(std::string_view key);

}  // namespace qb::ui
