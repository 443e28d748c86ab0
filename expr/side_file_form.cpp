/*
 * Turns compiled bytes into decimal text and back. Encoding sends the size and then each byte
 * through one print form, while decoding moves a single cursor through the text, takes the count
 * first and then that many bytes, and gives up with nullopt at the first bad item.
 */
#include "expr/side_file_form.h"

#include <charconv>

namespace qb::expr {

namespace {

std::string print_form(long n) {
    return " " + std::to_string(n) + " ";
}

bool is_separator(char c) {
    return c == ',' || c == ' ' || c == '\r' || c == '\n';
}

// The next number item from *at, or nullopt when the item is not an integer.
std::optional<long> next_item(std::string_view text, std::size_t* at) {
    while (*at < text.size() && is_separator(text[*at])) ++*at;
    std::size_t end = *at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end == *at) return std::nullopt;
    long value = 0;
    auto [stop, status] = std::from_chars(text.data() + *at, text.data() + end, value);
    // The conversion has to use up the whole item, so "12x" is refused rather than read as 12.
    if (status != std::errc() || stop != text.data() + end) return std::nullopt;
    *at = end;
    return value;
}

}  // namespace

SideFileLines encode_side_file_form(std::string_view code) {
    SideFileLines lines;
    lines.count = print_form(static_cast<long>(code.size()));
    for (char c : code) lines.bytes += print_form(static_cast<unsigned char>(c)) + ",";
    lines.bytes += " ";
    return lines;
}

std::optional<std::string> decode_side_file_form(std::string_view items) {
    std::size_t at = 0;
    std::optional<long> count = next_item(items, &at);
    // Each byte needs at least one character of text, so a count above the text's length cannot be
    // met. Checking before the reserve keeps a damaged count from asking for huge memory.
    if (!count || *count < 0 || *count > static_cast<long>(items.size())) return std::nullopt;
    std::string code;
    code.reserve(static_cast<std::size_t>(*count));
    for (long i = 0; i < *count; ++i) {
        std::optional<long> byte = next_item(items, &at);
        if (!byte || *byte < 0 || *byte > 255) return std::nullopt;
        code.push_back(static_cast<char>(*byte));
    }
    return code;
}

}  // namespace qb::expr
