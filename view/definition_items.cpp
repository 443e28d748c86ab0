/*
 * Walks a definition text from front to back with one position that the item readers share and
 * move past what they consume. Each reader leaves it where the next item may begin, so the calls
 * must follow the order of the items in the text. A failure clears the state flag, which is not
 * set again; from then on the readers return an empty text, 0 or the low bound.
 */
#include "view/definition_items.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "expr/number_text.h"

namespace qb::view {

bool DefinitionItems::at_line_end() const {
    return at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n');
}

void DefinitionItems::skip_line_end() {
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
}

void DefinitionItems::skip_blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
}

std::string DefinitionItems::line() {
    // An empty line is a valid, empty item; standing at the end of the text is a failure.
    if (!ok_ || at_ >= text_.size()) {
        ok_ = false;
        return {};
    }
    std::size_t end = at_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    std::string item(text_.substr(at_, end - at_));
    at_ = end;
    skip_line_end();
    return item;
}

double DefinitionItems::number() {
    if (!ok_) return 0;
    // Leading separators belong to no item: blanks and line ends before a number are skipped.
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || at_line_end())) ++at_;
    std::size_t end = at_;
    while (end < text_.size() && text_[end] != ',' && text_[end] != ' ' && text_[end] != '\t' &&
           text_[end] != '\r' && text_[end] != '\n')
        ++end;
    std::string_view token = text_.substr(at_, end - at_);
    at_ = end;
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        skip_blanks();  // "12 , 34 , " ends its line with a comma and a blank
    }
    skip_line_end();
    // In "5,,6" the second call gets here: the first took 5 and one comma, so nothing stands
    // before the next comma.
    if (token.empty()) {
        ok_ = false;
        return 0;
    }
    char* stop = nullptr;
    // strtod needs a terminating NUL, which a view does not promise. The stop test refuses "12x",
    // and isfinite refuses "inf" and "nan".
    std::string copy(token);
    double value = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value)) {
        ok_ = false;
        return 0;
    }
    return value;
}

int DefinitionItems::whole_number(int low, int high) {
    double value = number();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined.
    if (!ok_ || value != std::floor(value) || value < low || value > high) {
        ok_ = false;
        return low;
    }
    return static_cast<int>(value);
}

int DefinitionItems::count_line(int low, int high) {
    std::string item = line();
    if (!ok_) return low;
    std::optional<double> value = expr::leading_number(item);
    double count = value.value_or(-1);
    if (count != std::floor(count) || count < low || count > high) {
        ok_ = false;
        return low;
    }
    return static_cast<int>(count);
}

std::string DefinitionItems::text() {
    if (!ok_ || at_ >= text_.size()) {
        ok_ = false;
        return {};
    }
    skip_blanks();
    std::string item;
    if (at_ < text_.size() && text_[at_] == '"') {
        std::size_t close = text_.find('"', at_ + 1);
        std::size_t line_end = text_.find_first_of("\r\n", at_ + 1);
        // The closing quote must stand on the same line as the opening one.
        if (close == std::string_view::npos ||
            (line_end != std::string_view::npos && close > line_end)) {
            ok_ = false;
            return {};
        }
        item = std::string(text_.substr(at_ + 1, close - at_ - 1));
        at_ = close + 1;
        skip_blanks();
    } else {
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n')
            ++end;
        item = std::string(text_.substr(at_, end - at_));
        while (!item.empty() && item.back() == ' ') item.pop_back();
        at_ = end;
    }
    // After a comma the line end stays unread: when "a," ends a line, the next text item is empty
    // and consumes that line end.
    if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
    } else {
        skip_line_end();
    }
    return item;
}

}  // namespace qb::view
