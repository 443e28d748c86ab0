/*
 * Turns key codes into key strings and compares key strings with the session's key table, which is
 * looked up again on each call.
 */
#include "ui/keys.h"

#include "platform/console/keyboard.h"
#include "platform/key_codes.h"
#include "platform/session.h"

namespace qb::ui {

std::string read_key() {
    return console::read_key();
}

bool key_waiting() {
    return console::key_waiting();
}

std::string key_string(std::uint16_t code) {
    char low = static_cast<char>(code & 0xFF);
    if (low != 0) return std::string(1, low);
    // The zero must be added as a counted character, because the literal "\0" would make an empty
    // string; code 0x3B00 gives a zero followed by 0x3B.
    return std::string(1, '\0') + static_cast<char>(code >> 8);
}

bool is_key(std::string_view key, const KeyString& entry) {
    return !entry.empty() && key == entry.view();
}

bool is_main_menu_key(std::string_view key) {
    return is_key(key, platform::session().keys.main_menu);
}

bool is_function_key(std::string_view key) {
    for (int n = 1; n <= 10; ++n) {
        if (is_key(key, platform::session().keys.f[n])) return true;
    }
    return false;
}

bool is_f10(std::string_view key) {
    return is_key(key, platform::session().keys.f[10]);
}

bool is_escape(std::string_view key) {
    return key.size() == 1 && key[0] == platform::keys::kEscape;
}

}  // namespace qb::ui
