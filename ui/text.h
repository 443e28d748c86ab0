// Word capitals over the system's 8-bit texts (code page 437).  Case and blanks of any text are
// records/cp437_text.h, included here: only a-z and A-Z change case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/cp437_text.h"

namespace qb::ui {

// Raises a letter a-z that starts a word.  Word characters are codes from 65 up, digits and the
// apostrophe; any other character starts a new word.
void capitalise_words(std::string& text);

std::string capitalised(std::string_view text);
// The first character with bit 32 cleared (a-z becomes A-Z); unchanged when the text is empty or
// starts with character 0.
std::string first_letter(std::string_view text);

}  // namespace qb::ui
