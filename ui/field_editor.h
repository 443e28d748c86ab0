// The field editor: every typed input of the system goes through edit_field.  It edits a text of
// at most `length` characters in place on the screen, guided by a template, and returns on an
// exit key so that the caller decides what a key such as PgDn or F10 means.
//
// Template: "_" or a blank marks an input position, "|" a literal blank, any other character is
// a literal that the editor fills in by itself (the slashes of "  /  /    ").  Positions past the
// template's end are input positions; an empty template makes every position one.
//
// Exit keys: Enter, Esc, Tab, Left at the first position, Right at the end of the text, Up, Down,
// PgUp, PgDn, F1-F10, Shift-Tab, Ctrl-End, Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn, Alt-F10.
#pragma once

#include <string>
#include <string_view>

#include "ui/screen_fields.h"

namespace qb::ui {

struct FieldEdit {
    int row = 1;  // 1-based position of the field's first cell
    int column = 1;
    int foreground = 7;
    int background = 0;
    int length = 1;       // most characters the text may hold, 1 to 255
    int width = 1;        // cells per row, or the window width in scroll mode
    bool scroll = false;  // one row, a window of `width` cells that scrolls sideways
    int cursor = 0;       // start position (0-based)
    std::string_view initial;
    std::string_view field_template;
    // Whether the first printable key replaces the whole text.  Unset: only when starting at
    // position 0 (a caller that pre-typed a first letter starts at 1).
    enum class FirstKey { by_start, clears, keeps } first_key = FirstKey::by_start;
};

struct FieldEditResult {
    std::string text;  // trailing blanks removed, except a lone blank in position 0
    int cursor = 0;    // position at the exit
    std::string key;   // the key string that ended the editing
};

FieldEditResult edit_field(ScreenFields fields, const FieldEdit& edit);

}  // namespace qb::ui
