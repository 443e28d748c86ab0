/*
 * Runs the one-row field editor and handles the keys it returns on. Both public calls go through
 * entry_from, which calls edit_once again while the key is Left or Right and then checks for the
 * main-menu key. Text and cursor travel from one round to the next in the FieldEntry, so nothing
 * is kept between calls.
 */
#include "ui/field_entry.h"

#include "platform/key_codes.h"
#include "records/session_record.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/main_menu_key.h"
#include "ui/sound.h"

namespace qb::ui {
namespace {

namespace keys = platform::keys;

bool is_left_or_right(std::string_view key) {
    return key == keys::extended(keys::kScanLeft) || key == keys::extended(keys::kScanRight);
}

// The field's place is the print position at the moment of the call, and its single row has as
// many cells as the text may have characters.
FieldEntry edit_once(int width, const std::string& text, int start, FieldEdit::FirstKey first) {
    ColourPair colour = screen_normal();
    FieldEdit edit;
    edit.row = print_row();
    edit.column = print_column();
    edit.foreground = colour.foreground;
    edit.background = colour.background;
    edit.length = width;
    edit.width = width;
    edit.cursor = start;
    edit.initial = text;
    edit.first_key = first;
    FieldEditResult result = edit_field(screen_fields(), edit);
    return {result.text, result.key, result.cursor};
}

FieldEntry entry_from(int width, std::string text, int start, FieldEdit::FirstKey first) {
    FieldEntry entry = edit_once(width, text, start, first);
    // Going on after Left or Right must not let the next key wipe what was typed.
    while (is_left_or_right(entry.key)) {
        entry = edit_once(width, entry.text, entry.cursor, FieldEdit::FirstKey::keeps);
    }
    if (is_main_menu_key(entry.key)) leave_by_main_menu_key();
    return entry;
}

}  // namespace

FieldEntry enter_field(int width, std::string_view initial, int start) {
    return entry_from(width, std::string(initial), start, FieldEdit::FirstKey::by_start);
}

FieldEntry enter_field_until_done(int width, std::string_view initial, int start) {
    FieldEntry entry = enter_field(width, initial, start);
    for (;;) {
        bool done = entry.key == std::string(1, keys::kEnter) ||
                    entry.key == std::string(1, keys::kEscape) || is_f10(entry.key);
        if (done) return entry;
        low_buzz();
        // Text and cursor go back in unchanged, and keeps stops the next letter from replacing the
        // text even when the cursor is at 0.
        entry = entry_from(width, entry.text, entry.cursor, FieldEdit::FirstKey::keeps);
    }
}

}  // namespace qb::ui
