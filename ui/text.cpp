#include "ui/text.h"

namespace qb::ui {
namespace {

bool is_blank_or_control(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool is_word_character(char c) {
    unsigned char code = static_cast<unsigned char>(c);
    return code >= 65 || (c >= '0' && c <= '9') || c == '\'';
}

}  // namespace

std::size_t rtrim_len(std::string_view text) {
    std::size_t length = text.size();
    while (length > 0 && is_blank_or_control(text[length - 1])) --length;
    return length;
}

std::size_t ltrim_count(std::string_view text) {
    std::size_t skipped = 0;
    while (skipped < text.size() && is_blank_or_control(text[skipped])) ++skipped;
    return text.size() - skipped;
}

void to_upper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}

void to_lower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
}

void capitalise_words(std::string& text) {
    bool in_word = false;
    for (char& c : text) {
        if (!in_word && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        in_word = is_word_character(c);
    }
}

std::string trim_trailing(std::string_view text) {
    return std::string(text.substr(0, rtrim_len(text)));
}

std::string trim_leading(std::string_view text) {
    return std::string(text.substr(text.size() - ltrim_count(text)));
}

std::string upper(std::string_view text) {
    std::string result(text);
    to_upper(result);
    return result;
}

std::string lower(std::string_view text) {
    std::string result(text);
    to_lower(result);
    return result;
}

std::string capitalised(std::string_view text) {
    std::string result(text);
    capitalise_words(result);
    return result;
}

std::string first_letter(std::string_view text) {
    if (text.empty() || text[0] == '\0') return std::string(text);
    char first = text[0];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first & ~32);
    return std::string(1, first);
}

}  // namespace qb::ui
