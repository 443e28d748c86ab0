// Case and blanks of the system's 8-bit texts (code page 437), for every layer: only a-z and A-Z
// change case, every other byte is left alone; the blanks trimmed are the characters of code 32
// or below (a blank, a control code, a zero byte).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

constexpr bool is_blank_or_control(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the text without its trailing blanks.
constexpr std::size_t rtrim_len(std::string_view text) {
    std::size_t length = text.size();
    while (length > 0 && is_blank_or_control(text[length - 1])) --length;
    return length;
}

// Length of the text after its leading blanks.
constexpr std::size_t ltrim_count(std::string_view text) {
    std::size_t skipped = 0;
    while (skipped < text.size() && is_blank_or_control(text[skipped])) ++skipped;
    return text.size() - skipped;
}

constexpr std::string_view trimmed_view(std::string_view text) {
    text = text.substr(0, rtrim_len(text));
    return text.substr(text.size() - ltrim_count(text));
}

inline void to_upper(std::string& text) {
    for (char& c : text) c = upper(c);
}

inline void to_lower(std::string& text) {
    for (char& c : text) c = lower(c);
}

inline std::string trim_trailing(std::string_view text) {
    return std::string(text.substr(0, rtrim_len(text)));
}

inline std::string trim_leading(std::string_view text) {
    return std::string(text.substr(text.size() - ltrim_count(text)));
}

// Both ends.
inline std::string trimmed(std::string_view text) {
    return std::string(trimmed_view(text));
}

inline std::string upper(std::string_view text) {
    std::string result(text);
    to_upper(result);
    return result;
}

inline std::string lower(std::string_view text) {
    std::string result(text);
    to_lower(result);
    return result;
}

}  // namespace qb
