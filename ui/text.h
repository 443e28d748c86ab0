// Text helpers over the system's 8-bit texts (code page 437).  Only a-z and A-Z change case;
// every other byte is left alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::ui {

// Length of the text without its trailing characters of code 32 or below.
std::size_t rtrim_len(std::string_view text);
// Length of the text after skipping its leading characters of code 32 or below.
std::size_t ltrim_count(std::string_view text);
void to_upper(std::string& text);
void to_lower(std::string& text);
// Raises a letter a-z that starts a word.  Word characters are codes from 65 up, digits and the
// apostrophe; any other character starts a new word.
void capitalise_words(std::string& text);

// The forms the programs use.
std::string trim_trailing(std::string_view text);
std::string trim_leading(std::string_view text);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
std::string capitalised(std::string_view text);
// The first character with bit 32 cleared (a-z becomes A-Z); unchanged when the text is empty or
// starts with character 0.
std::string first_letter(std::string_view text);

}  // namespace qb::ui
