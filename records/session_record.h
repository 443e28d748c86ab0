// The SessionRecord: the block of variables every program shares.  It is zero-filled by the
// launcher, filled, and then handed unchanged from each ending program to the next (it lives in
// the machine block).  Trivially copyable, fixed layout, no pointers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "records/database_state.h"
#include "records/fixed_string.h"

namespace qb {

// A key as the keyboard returns it: one character, or a zero character and the scan code.
using KeyString = FixedString<2>;

struct ColourPair {
    std::uint8_t foreground = 0;  // 0-15, +16 blinking
    std::uint8_t background = 0;  // 0-7
};

struct ColourSet {
    ColourPair normal, highlight, reverse, blink;
};

struct ColourTable {
    ColourSet screen, alternate, message;
    std::uint8_t border = 0;
    std::uint8_t value = 0;  // foreground of values on the screen normal background
    std::uint8_t key = 0;    // background of key names and the title bar, foreground of rules
    std::uint8_t bar = 0;    // background of the selection bar
};

struct KeyTable {
    KeyString f[11];  // f[1]..f[10]
    KeyString up, down, left, right;
    KeyString page_up, page_down;
    KeyString first_item, last_item;
    KeyString column_jump_left, column_jump_right;
    KeyString five_forward, five_back;
    KeyString first_column, last_column;
    KeyString main_menu;
};

// The read-only tables the launcher fills from one built-in table.
struct ReadOnlyTables {
    FixedString<640> function_names;   // "ASC(,AT(,LEN(,...," in function-index order
    FixedString<64> function_classes;  // one class letter per function index, index 1 first
    std::int16_t operator_stack_capacity = 0;
    std::int16_t value_stack_capacity = 0;
    FixedString<12> month_names[13];  // 1..12; 0 empty
    FixedString<12> day_names[8];     // 1 = Sunday .. 7 = Saturday
    std::int16_t decimal_comma = 0;
    FixedString<8> currency_symbol;
    FixedString<16> currency_name;
    FixedString<12> unit_words[20];
    FixedString<12> tens_words[10];
    FixedString<12> scale_words[4];
    FixedString<120> error_classes[6];  // 1..5: the file manager's error classes
};

// The printer driver's strings hold decimal character codes ("27 40 115 49 54 72"): 64 holds
// a dozen codes.
struct PrintingState {
    FixedString<64> printer_name;
    FixedString<16> printer_device;
    std::int16_t output_target = -1;  // -1 none open, 0 screen or printer, 1 file
    std::int16_t page_length = 0;
    std::int16_t left_margin = 0;
    FixedString<64> init_string, reset_string;
    std::int16_t form_feed_kind = 0;
    FixedString<64> form_feed_string;
    FixedString<64> code_normal, code_bold, code_italic, code_underline, code_overstrike;
    FixedString<64> compressed_on, compressed_off;
    std::int16_t form_feed_delay = 0;
};

struct SessionRecord {
    // Hand-over and locations
    std::int16_t handover_code = 0;
    std::int16_t module_option = 0;
    FixedString<2> data_drive;
    FixedString<64> data_dir;
    FixedString<2> program_drive;
    FixedString<64> program_dir;
    FixedString<1> ram_drive;

    DatabaseState database;

    // Settings
    std::int16_t display_mode = 0;
    std::int16_t calc_mode = 0;
    std::int16_t help_mode = 0;
    std::int16_t beep_mode = 0;
    std::int16_t last_menu_choice = 0;
    // bit 0 deferred commit, bit 1 read-only (both from the launcher); bit 2 QX.CFG could not
    // be saved and the user was told, bit 3 the user was told the database holds more records
    // than are shown (db/settings_save.h, db/open_services.h).
    std::uint16_t session_flags = 0;
    std::int16_t rule_char = 0;
    FixedString<1> date_separator_field;
    FixedString<1> input_form_letter;
    FixedString<40> input_form_description;
    FixedString<1> report_letter;
    FixedString<1> label_letter;
    FixedString<1> fourth_letter;
    FixedString<1> search_letter;
    FixedString<40> search_description;
    std::int16_t search_list_state = 0;  // 0 none, -1 exists not in use, 1 in use
    FixedString<1> printer_letter;
    std::int16_t fixed_disk_flag = 0;
    PrintingState printing;
    ReadOnlyTables tables;
    std::uint16_t low_far_paragraphs = 0;  // smallest largest-free-block seen
    float low_string_space = 0;

    // Screen
    std::int16_t screen_adapter_type = 0;
    std::uint16_t screen_segment = 0;
    std::uint16_t screen_status_port = 0;
    std::int16_t display_type = 0;
    FixedString<1> mono_marker;
    ColourTable colours;
    KeyTable keys;
};

static_assert(std::is_trivially_copyable_v<SessionRecord>);

}  // namespace qb
