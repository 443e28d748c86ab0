/*
 * Reads a definition text through one cursor, at_, that line() and number() both move forward, so
 * the calls have to follow the order of the items in the text. word() is number() narrowed by
 * as_word, the range check that count_value uses too.
 */
#include "report/definition_items.h"

#include <cmath>

#include "expr/number_text.h"

namespace qb::report {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool ends_item(char c) {
    return c == ',' || is_blank(c) || c == '\r' || c == '\n';
}

std::optional<int> as_word(double value) {
    double rounded = std::round(value);
    // Written as a negated test so that a NaN would fail it too. The HUGE_VAL that number() gives
    // for an oversized value is also turned away here, before a cast to int that could not hold
    // it.
    if (!(rounded >= -32768 && rounded <= 65535)) return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace

std::optional<std::string> DefinitionItems::line() {
    if (at_end()) return std::nullopt;
    std::size_t end = text_.find('\n', at_);
    std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos) end = text_.size();
    // The end > at_ test keeps an empty line from looking at the character before its own start.
    if (end > at_ && text_[end - 1] == '\r') --end;
    std::string item(text_.substr(at_, end - at_));
    at_ = next;
    return item;
}

std::optional<double> DefinitionItems::number() {
    while (!at_end() && (is_blank(text_[at_]) || text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
    if (at_end()) return std::nullopt;
    std::size_t start = at_;
    while (!at_end() && !ends_item(text_[at_])) ++at_;
    std::optional<double> value = expr::leading_number(text_.substr(start, at_ - start));
    while (!at_end() && is_blank(text_[at_])) ++at_;
    // With "1,2" CR LF "Name" the first call takes the comma and the second the CR LF, so line()
    // then gives "Name".
    if (!at_end()) {
        if (text_[at_] == ',' || text_[at_] == '\n') {
            ++at_;
        } else if (text_[at_] == '\r') {
            ++at_;
            if (!at_end() && text_[at_] == '\n') ++at_;
        }
    }
    // A number too large for a double is as useless as one too large for a word.
    return value ? *value : HUGE_VAL;
}

std::optional<int> DefinitionItems::word() {
    std::optional<double> value = number();
    if (!value) return std::nullopt;
    return as_word(*value);
}

std::optional<int> count_value(std::string_view line) {
    std::optional<double> value = expr::leading_number(line);
    if (!value) return std::nullopt;
    return as_word(*value);
}

}  // namespace qb::report
