/*
 * Builds an upper-cased copy of a formula without blanks, then marks the dotted words in that copy
 * in place. The order matters: the second pass compares with upper-case words that hold no blanks,
 * so ". and ." is recognised because the first pass has already made it ".AND.". Both passes step
 * over constants with the same helper, so blanks, semicolons and full stops inside quotes survive.
 */
#include "expr/formula_text.h"

#include <cassert>

namespace qb::expr {

namespace {

// The index just past the constant that opens at start (past its closing character, or the end).
std::size_t skip_constant(std::string_view text, std::size_t start) {
    std::size_t close = text.find(closing_quote(text[start]), start + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

std::string upper_without_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (closing_quote(c)) {
            std::size_t end = skip_constant(text, i);
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != ' ') out.push_back(c);
        ++i;
    }
    return out;
}

// Callers pass at as i + 1 with i inside the text, so it is at most text.size(), which substr
// accepts; a larger value would make it throw.
bool starts_with_at(std::string_view text, std::size_t at, std::string_view word) {
    return text.substr(at, word.size()) == word;
}

bool is_logical_word_at(std::string_view text, std::size_t at) {
    return starts_with_at(text, at, "NOT.") || starts_with_at(text, at, "AND.") ||
           starts_with_at(text, at, "OR.");
}

bool is_constant_word_at(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at + 1] != '.') return false;
    char c = text[at];
    return c == 'T' || c == 'F' || c == 'Y' || c == 'N';
}

void mark_dotted_words(std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (closing_quote(c)) {
            i = skip_constant(text, i);
        } else if (c == ';') {
            // Cutting the text here also ends the loop, since i now equals the size.
            text.resize(i);
        } else if (c == '.' && is_logical_word_at(text, i + 1)) {
            text[i] = kLogicalMarker;
            // Resumes after the closing full stop, so that stop cannot open another word: in
            // ".NOT..T." the scan goes on at the second word's own full stop. The find cannot
            // fail, because the match included a closing full stop.
            i = text.find('.', i + 1) + 1;
        } else if (c == '.' && is_constant_word_at(text, i + 1)) {
            text[i] = kConstantMarker;
            // Steps over the marker, the letter and the closing full stop.
            i += 3;
        } else {
            ++i;
        }
    }
}

}  // namespace

char closing_quote(char c) {
    switch (c) {
        case '"':
        case '\'':
        case '\\':
            return c;
        case '[':
            return ']';
        default:
            return 0;
    }
}

std::string prepare_formula_text(std::string_view text) {
    assert(text.find('\0') == std::string_view::npos);
    std::string prepared = upper_without_blanks(text);
    mark_dotted_words(prepared);
    return prepared;
}

}  // namespace qb::expr
