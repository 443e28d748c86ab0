/*
 * Converts the QX.CFG and .DRF settings records between their fixed byte layouts and structs, and
 * carries the values to and from the session. Encoding and decoding share the offsets declared at
 * the top, so a layout change has to start there. The patch functions rewrite chosen fields of an
 * existing record straight from the session state. Only base colours are stored; derive_colours
 * works out the highlight, reverse and blink variants, so it has to run after apply_drf has set
 * the bases.
 */
#include "framework/settings_files.h"

#include <cstdio>

#include "records/byte_order.h"

namespace qb::framework {
namespace {

// Field positions of QX.CFG record 1.
constexpr std::size_t kCfgDrive = 0, kCfgDir = 2, kCfgName = 66, kCfgHelp = 74;
// The printer letter takes one byte, which puts the adapter word at the odd offset 77. That word
// ends at byte 78, so 79 is the shortest record decode_qx_config accepts.
constexpr std::size_t kCfgPrinter = 76, kCfgAdapter = 77, kCfgUsed = 79;

// Field positions of .DRF record 1.
constexpr std::size_t kDrfColours = 0, kDrfIndexNames = 16, kDrfPrimary = 56;
constexpr std::size_t kDrfDisplay = 58, kDrfCalc = 60, kDrfReserved = 62;
constexpr std::size_t kDrfCreated = 64, kDrfUpdated = 74, kDrfLetters = 84;
// The layout has room for exactly five indexes: 40 bytes of names from 16 to 55 and 10 bytes of
// flags from 89 to 98. A larger kMaxIndexes would overwrite the primary index and the beep mode.
constexpr std::size_t kDrfIndexFlags = 89, kDrfBeep = 99;
constexpr std::size_t kNameBytes = 8, kDateBytes = 10;

// A view of a record that may be shorter than 256 bytes: missing bytes read as zero.
class RecordReader {
  public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t byte(std::size_t at) const { return u8_at(bytes_, at); }
    // A word that the record's end cuts in two keeps its first byte.
    std::uint16_t word(std::size_t at) const {
        return at + 1 < bytes_.size() ? u16_at(bytes_, at) : byte(at);
    }
    std::int16_t signed_word(std::size_t at) const { return static_cast<std::int16_t>(word(at)); }
    // The result has `size` characters even when the record ends earlier; the missing ones come
    // out as '\0'.
    std::string text(std::size_t at, std::size_t size) const {
        std::string out;
        for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>(byte(at + i)));
        return out;
    }
    // Text with the blank (or zero) padding removed.
    std::string trimmed(std::size_t at, std::size_t size) const {
        std::string out = text(at, size);
        while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
        return out;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// The cast keeps the low 16 bits, so negative settings survive the round trip: -1 is stored as
// 0xFFFF and signed_word reads it back as -1.
void put_word(SettingsRecord* bytes, std::size_t at, std::int32_t value) {
    put_u16(*bytes, at, static_cast<std::uint16_t>(value));
}

// Cuts a longer text at `size` and pads a shorter one with blanks: "AB" in an eight-byte field is
// followed by six blanks. The caller's offsets must keep at + size within the record.
void put_text(SettingsRecord* bytes, std::size_t at, std::size_t size, std::string_view text) {
    for (std::size_t i = 0; i < size; ++i) {
        (*bytes)[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    }
}

// The unsigned cast lets bytes from 0x80 up pass; where char is signed they would otherwise
// compare as negative and be refused like control characters. An empty text passes.
bool is_plain_text(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

bool is_drive(std::string_view drive) {
    return drive.size() == 2 && drive[1] == ':' &&
           ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'));
}

// Blank and zero both mean that no letter is set. stored_letter writes a blank for an empty
// letter, so a zero read through here goes back to the record as a blank.
std::string letter_text(char letter) {
    return letter == ' ' || letter == '\0' ? std::string() : std::string(1, letter);
}

char stored_letter(const FixedString<1>& letter) {
    return letter.empty() ? ' ' : letter.bytes[0];
}

std::uint8_t colour_byte(std::int16_t value) {
    return static_cast<std::uint8_t>(value);
}

}  // namespace

SettingsRecord encode_qx_config(const QxConfig& config) {
    SettingsRecord bytes;
    // The fields fill bytes 0 to 78 without a gap, so this decides the content of the bytes from
    // kCfgUsed on.
    bytes.fill(' ');
    put_text(&bytes, kCfgDrive, 2, config.data_drive);
    put_text(&bytes, kCfgDir, 64, config.data_dir);
    put_text(&bytes, kCfgName, kNameBytes, config.database_name);
    put_word(&bytes, kCfgHelp, config.help_mode);
    put_text(&bytes, kCfgPrinter, 1, config.printer_letter);
    put_word(&bytes, kCfgAdapter, config.adapter_type);
    return bytes;
}

bool decode_qx_config(std::span<const std::uint8_t> bytes, QxConfig* out) {
    if (bytes.size() < kCfgUsed) return false;
    RecordReader record(bytes);
    // Decoding goes into a local that is moved to *out only after the checks, so a refused record
    // leaves the caller's settings as they were.
    QxConfig config;
    config.data_drive = record.text(kCfgDrive, 2);
    config.data_dir = record.trimmed(kCfgDir, 64);
    config.database_name = record.trimmed(kCfgName, kNameBytes);
    config.help_mode = record.signed_word(kCfgHelp);
    config.printer_letter = record.trimmed(kCfgPrinter, 1);
    config.adapter_type = record.signed_word(kCfgAdapter);
    // The texts are already trimmed here: zero padding at the end of a field passes, while a zero
    // or other control character inside the text refuses the whole record. The drive must be a
    // letter and a colon, so a blank drive is refused too.
    if (!is_drive(config.data_drive) || !is_plain_text(config.data_dir) ||
        !is_plain_text(config.database_name) || !is_plain_text(config.printer_letter)) {
        return false;
    }
    *out = std::move(config);
    return true;
}

QxConfig qx_config_from_session(const SessionRecord& session) {
    QxConfig config;
    config.data_drive = session.data_drive.str();
    config.data_dir = session.data_dir.str();
    config.database_name = session.database.name.str();
    config.help_mode = session.help_mode;
    config.printer_letter = session.printer_letter.str();
    config.adapter_type = session.screen_adapter_type;
    return config;
}

void apply_qx_config(const QxConfig& config, SessionRecord* session) {
    session->data_drive = config.data_drive;
    session->data_dir = config.data_dir;
    session->database.name = config.database_name;
    session->help_mode = config.help_mode;
    session->printer_letter = config.printer_letter;
    session->screen_adapter_type = config.adapter_type;
}

// Does not fill the record first, unlike encode_qx_config: the fields cover bytes 0 to 100, and
// the bytes after them keep what the caller had there.
void encode_drf(const DrfRecord& drf, SettingsRecord* bytes) {
    // The position in this list fixes the offset, two bytes per entry: background is fourth and
    // lands at byte 6. decode_drf lists the same order, and the two must change together.
    const std::int16_t colours[8] = {
        drf.screen_base, drf.alternate_base, drf.message_base, drf.background,
        drf.border,      drf.value,          drf.key,          drf.bar};
    for (std::size_t i = 0; i < 8; ++i) put_word(bytes, kDrfColours + 2 * i, colours[i]);
    for (std::size_t i = 0; i < kMaxIndexes; ++i) {
        put_text(bytes, kDrfIndexNames + kNameBytes * i, kNameBytes, drf.index_names[i]);
        put_word(bytes, kDrfIndexFlags + 2 * i, drf.index_flags[i]);
    }
    put_word(bytes, kDrfPrimary, drf.primary_index);
    put_word(bytes, kDrfDisplay, drf.display_mode);
    put_word(bytes, kDrfCalc, drf.calc_mode);
    put_word(bytes, kDrfReserved, 0);
    put_text(bytes, kDrfCreated, kDateBytes, drf.created);
    put_text(bytes, kDrfUpdated, kDateBytes, drf.updated);
    // The search letter comes before the fourth letter, at bytes 87 and 88. decode_drf and
    // patch_modes_and_letters rely on the same order.
    const char letters[5] = {drf.input_form_letter, drf.report_letter, drf.label_letter,
                             drf.search_letter, drf.fourth_letter};
    for (std::size_t i = 0; i < 5; ++i)
        (*bytes)[kDrfLetters + i] = static_cast<std::uint8_t>(letters[i]);
    put_word(bytes, kDrfBeep, drf.beep_mode);
}

// Has no failure result: a short record decodes with zeros for whatever is missing, and an empty
// one gives zero numbers and empty index names.
DrfRecord decode_drf(std::span<const std::uint8_t> bytes) {
    RecordReader record(bytes);
    DrfRecord drf;
    std::int16_t* colours[8] = {
        &drf.screen_base, &drf.alternate_base, &drf.message_base, &drf.background,
        &drf.border,      &drf.value,          &drf.key,          &drf.bar};
    for (std::size_t i = 0; i < 8; ++i) *colours[i] = record.signed_word(kDrfColours + 2 * i);
    for (std::size_t i = 0; i < kMaxIndexes; ++i) {
        drf.index_names[i] = record.trimmed(kDrfIndexNames + kNameBytes * i, kNameBytes);
        drf.index_flags[i] = record.word(kDrfIndexFlags + 2 * i);
    }
    drf.primary_index = record.signed_word(kDrfPrimary);
    drf.display_mode = record.signed_word(kDrfDisplay);
    drf.calc_mode = record.signed_word(kDrfCalc);
    drf.created = record.text(kDrfCreated, kDateBytes);
    drf.updated = record.text(kDrfUpdated, kDateBytes);
    char* letters[5] = {&drf.input_form_letter, &drf.report_letter, &drf.label_letter,
                        &drf.search_letter, &drf.fourth_letter};
    for (std::size_t i = 0; i < 5; ++i)
        *letters[i] = static_cast<char>(record.byte(kDrfLetters + i));
    drf.beep_mode = record.signed_word(kDrfBeep);
    return drf;
}

std::string drf_date(const platform::DateTime& when) {
    char text[16];
    // The remainders bound the width of each part, so the text fits the buffer whatever the fields
    // hold: at most 13 characters, even with negative values. 5 March 1991 gives "03-05-1991".
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", when.month % 100, when.day % 100,
                  when.year % 10000);
    return text;
}

DrfRecord default_drf(const ColourTable& colours, const platform::DateTime& today) {
    DrfRecord drf;
    drf.screen_base = colours.screen.normal.foreground;
    drf.alternate_base = colours.alternate.normal.foreground;
    drf.message_base = colours.message.normal.foreground;
    drf.background = colours.screen.normal.background;
    drf.border = colours.border;
    drf.value = colours.value;
    drf.key = colours.key;
    drf.bar = colours.bar;
    drf.created = drf.updated = drf_date(today);
    drf.display_mode = drf.calc_mode = drf.beep_mode = 1;
    return drf;
}

void apply_drf(const DrfRecord& drf, SessionRecord* session) {
    // A session marked "M" keeps its colour table; the indexes, modes and letters below are
    // applied either way.
    if (!(session->mono_marker == "M")) {
        ColourTable& colours = session->colours;
        colours.screen.normal.foreground = colour_byte(drf.screen_base);
        colours.alternate.normal.foreground = colour_byte(drf.alternate_base);
        colours.message.normal.foreground = colour_byte(drf.message_base);
        colours.screen.normal.background = colour_byte(drf.background);
        colours.border = colour_byte(drf.border);
        colours.value = colour_byte(drf.value);
        colours.key = colour_byte(drf.key);
        colours.bar = colour_byte(drf.bar);
    }
    DatabaseState& database = session->database;
    // The record counts its indexes from 0 and the session from 1, so the first stored name goes
    // to indexes[1] and indexes[0] is not touched. patch_index_list makes the same shift in the
    // other direction.
    for (std::size_t i = 0; i < kMaxIndexes; ++i) {
        database.indexes[i + 1].name = drf.index_names[i];
        database.indexes[i + 1].flags = drf.index_flags[i];
    }
    database.primary_index = static_cast<std::uint16_t>(drf.primary_index);
    session->display_mode = drf.display_mode;
    session->calc_mode = drf.calc_mode;
    session->beep_mode = drf.beep_mode;
    session->input_form_letter = letter_text(drf.input_form_letter);
    // The report, label and fourth letters are passed on as one character even when blank, while
    // the input form and search letters become empty in that case.
    session->report_letter = std::string(1, drf.report_letter);
    session->label_letter = std::string(1, drf.label_letter);
    session->fourth_letter = std::string(1, drf.fourth_letter);
    session->search_letter = letter_text(drf.search_letter);
}

// Rewrites the names, flags and primary index in place; the colours, modes, dates and letters in
// the record stay as they were.
void patch_index_list(const DatabaseState& database, SettingsRecord* bytes) {
    for (std::size_t i = 0; i < kMaxIndexes; ++i) {
        const IndexDef& index = database.indexes[i + 1];
        put_text(bytes, kDrfIndexNames + kNameBytes * i, kNameBytes, index.name.view());
        put_word(bytes, kDrfIndexFlags + 2 * i, index.flags);
    }
    put_word(bytes, kDrfPrimary, database.primary_index);
}

// Leaves the colours, index list, dates and beep mode of the record unchanged, so `bytes` should
// already hold a complete record.
void patch_modes_and_letters(const SessionRecord& session, SettingsRecord* bytes) {
    put_word(bytes, kDrfDisplay, session.display_mode);
    put_word(bytes, kDrfCalc, session.calc_mode);
    const FixedString<1>* letters[5] = {&session.input_form_letter, &session.report_letter,
                                        &session.label_letter, &session.search_letter,
                                        &session.fourth_letter};
    for (std::size_t i = 0; i < 5; ++i) {
        (*bytes)[kDrfLetters + i] = static_cast<std::uint8_t>(stored_letter(*letters[i]));
    }
}

// Reads the normal colours and writes the variants, so calling it again with the same bases gives
// the same result. The screen's background serves all three sets.
void derive_colours(std::int16_t display_type, ColourTable* colours) {
    const std::uint8_t background = colours->screen.normal.background;
    for (ColourSet* set : {&colours->screen, &colours->alternate, &colours->message}) {
        const std::uint8_t base = set->normal.foreground;
        // Here only foregrounds change, each at a fixed distance from the base: base 3 gives
        // reverse 115, blink 83 and highlight 19.
        if (display_type == 4) {
            set->reverse.foreground = static_cast<std::uint8_t>(base + 112);
            set->blink.foreground = static_cast<std::uint8_t>(base + 80);
            set->highlight.foreground = static_cast<std::uint8_t>(base + 16);
        } else if (display_type == 2) {
            set->highlight.foreground = base;
            set->reverse.background = base;
            set->blink.background = base;
        } else {
            // Base 7 on background 1 gives highlight 15 on 1, reverse 1 on 7 and blink 17 on 7. A
            // base of 8 or more is its own highlight, so 12 stays 12.
            set->highlight.foreground = static_cast<std::uint8_t>(base < 8 ? base + 8 : base);
            set->reverse.background = base;
            set->blink.background = base;
            set->highlight.background = background;
            set->reverse.foreground = background;
            set->blink.foreground = static_cast<std::uint8_t>(background + 16);
        }
    }
}

bool apply_colour_defaults(ColourTable* colours) {
    // Equal foreground and background would make the screen text invisible, as happens with the
    // zeros of an empty record. Only the screen pair is tested, but all three sets are then
    // replaced.
    if (colours->screen.normal.foreground != colours->screen.normal.background) return false;
    for (ColourSet* set : {&colours->screen, &colours->alternate, &colours->message}) {
        // These four pairs equal what the last branch of derive_colours gives for base 7 on
        // background 0.
        set->normal = {7, 0};
        set->highlight = {15, 0};
        set->reverse = {0, 7};
        set->blink = {16, 7};
    }
    colours->value = colours->key = colours->bar = 7;
    return true;
}

}  // namespace qb::framework
