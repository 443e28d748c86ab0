/*
 * Fills a fresh session record with the values a first start needs. fill_session_record sets the
 * drives, modes and screen fields itself and calls the other three fill functions for the colours,
 * keys and read-only tables. The monochrome flag reaches both the screen fields and the colours,
 * so the two agree. Fields that are not assigned keep what the record held, which is why it must
 * arrive zeroed.
 */
#include "launcher/session_defaults.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/error_classes.h"
#include "expr/function_table.h"
#include "framework/settings_files.h"
#include "platform/key_codes.h"

namespace qb::launcher {
namespace {

namespace keys = platform::keys;

// The index is the number itself, so index 13 must stay "thirteen"; the list runs to nineteen
// because those words are not composed from a tens word and a unit.
constexpr std::array<std::string_view, 20> kUnitWords = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Index 2..9 are twenty..ninety; 0 and 1 have no tens word of their own.
constexpr std::array<std::string_view, 10> kTensWords = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// Ordered by size, but the steps differ: hundred to thousand is a factor of ten, and each later
// step a factor of a thousand.
constexpr std::array<std::string_view, 4> kScaleWords = {"hundred", "thousand", "million",
                                                         "billion"};

// The double-line horizontal rule of code page 437.
constexpr std::int16_t kDoubleRule = 205;
// Colour derivation "any other value" of the settings files: the adapter of a colour PC.
constexpr std::int16_t kColourDisplay = 3;

void set_key(KeyString* entry, const std::string& code) {
    entry->assign(code);
}

// Sets the normal pair only; the other pairs of the set stay at their initial values until
// derive_colours runs.
ColourSet base_set(std::uint8_t foreground, std::uint8_t background) {
    ColourSet set;
    set.normal = {foreground, background};
    return set;
}

}  // namespace

void fill_key_table(KeyTable* table) {
    // The function keys are stored under their own numbers, F1 at index 1 and F10 at index 10, so
    // this loop leaves index 0 untouched.
    for (int n = 1; n <= 10; ++n) set_key(&table->f[n], keys::f(n));
    set_key(&table->up, keys::extended(keys::kScanUp));
    set_key(&table->down, keys::extended(keys::kScanDown));
    set_key(&table->left, keys::extended(keys::kScanLeft));
    set_key(&table->right, keys::extended(keys::kScanRight));
    set_key(&table->page_up, keys::extended(keys::kScanPageUp));
    set_key(&table->page_down, keys::extended(keys::kScanPageDown));
    set_key(&table->first_item, keys::extended(keys::kScanHome));
    set_key(&table->last_item, keys::extended(keys::kScanEnd));
    set_key(&table->column_jump_left, keys::extended(keys::kScanCtrlHome));
    set_key(&table->column_jump_right, keys::extended(keys::kScanCtrlEnd));
    // Tab is an ordinary one-character code, unlike its neighbours, which are built from a scan
    // code by extended().
    set_key(&table->five_forward, std::string(1, keys::kTab));
    set_key(&table->five_back, keys::extended(keys::kScanShiftTab));
    set_key(&table->first_column, keys::extended(keys::kScanCtrlLeft));
    set_key(&table->last_column, keys::extended(keys::kScanCtrlRight));
    set_key(&table->main_menu, keys::extended(keys::kScanAltF10));
}

void fill_colours(bool monochrome, ColourTable* colours) {
    if (monochrome) {
        // Equal foreground and background make apply_colour_defaults set the monochrome pairs
        // (7 on 0, 15 on 0, 0 on 7, 16 on 7); the border stays black.
        *colours = ColourTable{};
        framework::apply_colour_defaults(colours);
        return;
    }
    // Light grey on blue for screens, cyan for the alternate set, yellow for messages; the
    // highlight, reverse and blink pairs follow from these bases.
    colours->screen = base_set(7, 1);
    colours->alternate = base_set(3, 1);
    colours->message = base_set(14, 1);
    colours->border = 1;
    colours->value = 14;
    colours->key = 3;
    colours->bar = 3;
    // This must come after the base colours above, since the derived pairs are computed from them.
    framework::derive_colours(kColourDisplay, colours);
}

void fill_read_only_tables(ReadOnlyTables* tables) {
    expr::fill_expression_tables(*tables);
    tables->decimal_comma = 0;
    tables->currency_symbol = "$";
    tables->currency_name = "Dollars";
    for (std::size_t i = 0; i < kUnitWords.size(); ++i) tables->unit_words[i] = kUnitWords[i];
    for (std::size_t i = 0; i < kTensWords.size(); ++i) tables->tens_words[i] = kTensWords[i];
    for (std::size_t i = 0; i < kScaleWords.size(); ++i) tables->scale_words[i] = kScaleWords[i];
    const auto classes = engine::error_class_table();
    // Shifted by one: the first class of the engine's table goes to entry 1, and entry 0 is not
    // written here.
    for (std::size_t i = 0; i < classes.size(); ++i) tables->error_classes[i + 1] = classes[i];
}

void fill_session_record(const StartLocations& where, bool monochrome, SessionRecord* session) {
    // The braces build a two-character string such as "P:". With parentheses the letter would be
    // taken as a repeat count, giving 80 colons for 'P'.
    session->program_drive.assign(std::string{where.program_drive, ':'});
    session->program_dir.clear();
    session->data_drive.assign(std::string{where.data_drive, ':'});
    session->data_dir.clear();
    session->ram_drive.clear();
    session->help_mode = 1;
    session->beep_mode = 1;
    session->display_mode = 1;
    session->calc_mode = 1;
    session->session_flags = 0;
    session->rule_char = kDoubleRule;
    session->date_separator_field = "/";
    session->fixed_disk_flag = 1;
    session->printing.output_target = -1;
    session->screen_adapter_type = 0;
    // The text buffer segment and the status port belong together: B000 with 3BA is the monochrome
    // adapter of a PC, B800 with 3DA the colour one. Changing one without the other would mix two
    // adapters.
    session->screen_segment = monochrome ? 0xB000 : 0xB800;
    session->screen_status_port = monochrome ? 0x3BA : 0x3DA;
    // The same in both modes; a monochrome session is told apart by the marker, the segment, the
    // port and its colour pairs.
    session->display_type = kColourDisplay;
    if (monochrome) session->mono_marker = "M";
    fill_colours(monochrome, &session->colours);
    fill_key_table(&session->keys);
    fill_read_only_tables(&session->tables);
}

}  // namespace qb::launcher
