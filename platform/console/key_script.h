// Key scripts: the keyboard of headless sessions and tests (`--keys FILE`).
//
// The file is UTF-8 text.  Characters are typed as they stand (as their code page 437 byte); a
// line break is no key.  Names in angle brackets are keys, case does not matter:
//   <Enter> <Esc> <Tab> <S-Tab> <BS> <Space> <Lt> (a literal "<") <Up> <Down> <Left> <Right>
//   <PgUp> <PgDn> <Home> <End> <Ins> <Del> <F1>..<F10> <C-Left> <C-Right> <C-Home> <C-End>
//   <C-PgUp> <C-PgDn> <A-F10>, and also <S-F1>..<S-F10>, <C-F1>..<C-F10>, <A-F1>..<A-F9>,
//   <A-A>..<A-Z> (Alt-letters), <C-A>..<C-Z> (control characters), <C-BS> (Ctrl-Backspace, 127).
// Steps that are not keys:
//   <snap FILE>  writes the screen at that point (25 lines of 80 characters); a relative FILE
//                is taken from the key file's folder.
//   <Ahead>      the next key counts as typed ahead: key_waiting reports it, so a long run can
//                be interrupted.  Without it key_waiting is false in a script, so a run is never
//                cut short by the keys meant for the next screen.
// An unknown name, an unclosed "<" or a character without a code page 437 code fails the whole
// script at load, with the line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb::console {

struct ScriptStep {
    enum class Kind : std::uint8_t { key, snap, ahead };
    Kind kind;
    std::string text;  // the key string, or the host path of the snapshot
    int line;
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the script is good: "line 3: unknown key name <Foo>"
};

// `folder` is the key file's folder, for relative snapshot names.
ScriptParse parse_key_script(std::string_view text, std::string_view folder);

// Reads and parses a key script file; errors name the file.
ScriptParse load_key_script(const std::string& path);

}  // namespace qb::console
