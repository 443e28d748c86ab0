/*
 * Capitalises words in place in a single pass that remembers whether the previous character
 * belonged to a word.
 */
#include "ui/text.h"

namespace qb::ui {
namespace {

bool is_word_character(char c) {
    unsigned char code = static_cast<unsigned char>(c);
    // The unsigned code makes characters above 127 count as word characters where char is signed.
    return code >= 65 || (c >= '0' && c <= '9') || c == '\'';
}

}  // namespace

void capitalise_words(std::string& text) {
    bool in_word = false;
    for (char& c : text) {
        if (!in_word) c = upper(c);
        in_word = is_word_character(c);
    }
}

std::string capitalised(std::string_view text) {
    std::string result(text);
    capitalise_words(result);
    return result;
}

std::string first_letter(std::string_view text) {
    if (text.empty() || text[0] == '\0') return std::string(text);
    return std::string(1, upper(text[0]));
}

}  // namespace qb::ui
