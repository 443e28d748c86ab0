#include "report/memo_lines.h"

#include <cassert>
#include <vector>

namespace qb::report {

namespace {

constexpr char kEndOfText = 26;
constexpr unsigned char kSoftBreak = 141;
constexpr unsigned char kEditorSequence = 173;

bool text_ends(std::string_view memo, std::size_t at) {
    return at >= memo.size() || memo[at] == kEndOfText;
}

// Skips the editor's own sequences at `at`.
std::size_t skip_sequences(std::string_view memo, std::size_t at) {
    while (at < memo.size()) {
        unsigned char c = static_cast<unsigned char>(memo[at]);
        if (c == kSoftBreak) {
            at += 2;
        } else if (c == kEditorSequence) {
            at += 3;
        } else {
            break;
        }
    }
    return at < memo.size() ? at : memo.size();
}

}  // namespace

MemoLine memo_line(std::string_view memo, std::size_t offset, int width) {
    assert(width >= 1);
    const std::size_t limit = static_cast<std::size_t>(width);
    std::string text;
    std::vector<std::size_t> source;  // where each character of text came from
    std::size_t at = skip_sequences(memo, offset);
    while (!text_ends(memo, at) && memo[at] != '\r' && text.size() < limit) {
        text.push_back(memo[at]);
        source.push_back(at);
        at = skip_sequences(memo, at + 1);
    }
    MemoLine line;
    if (text_ends(memo, at)) {
        line.next = at;
    } else if (memo[at] == '\r') {
        line.next = at + 1;
        if (line.next < memo.size() && memo[line.next] == '\n') ++line.next;
    } else if (memo[at] == ' ') {
        // Exactly full: the space after it is where the line breaks.
        line.next = at + 1;
    } else {
        // Too long for the width: break after the last space (its position counted from 1), or
        // hyphenate.
        std::size_t space = text.rfind(' ');
        if (space != std::string::npos && space + 1 >= limit - limit / 4) {
            text.resize(space + 1);
            line.next = source[space] + 1;
        } else if (limit >= 2) {
            text.resize(limit - 1);
            line.next = source[limit - 1];
            text.push_back('-');
        } else {
            line.next = at;
        }
    }
    line.last = text_ends(memo, skip_sequences(memo, line.next));
    text.resize(limit, ' ');
    line.text = std::move(text);
    return line;
}

}  // namespace qb::report
