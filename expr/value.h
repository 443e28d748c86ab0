// One value of the evaluation stack: a text (type C or M) or a number (N, D, L), with the
// decimals attribute of an N value.  Fixed size, so the stack needs no allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qb::expr {

inline constexpr std::size_t kMaxText = 254;  // no operation makes a longer text

struct Value {
    char type;
    std::uint8_t length;
    std::int16_t decimals;
    double number;
    char text[kMaxText];

    std::string_view view() const { return {text, length}; }
    // Longer texts are cut to kMaxText.
    void set_text(std::string_view t) {
        length = static_cast<std::uint8_t>(std::min(t.size(), kMaxText));
        if (length > 0) std::memmove(text, t.data(), length);
        type = 'C';
        decimals = 0;
    }
    void set_number(double n, int places = 0) {
        type = 'N';
        number = n;
        decimals = static_cast<std::int16_t>(places);
    }
    void set_date(double day) {
        type = 'D';
        number = day;
        decimals = 0;
    }
    void set_logical(bool b) {
        type = 'L';
        number = b ? 1 : 0;
        decimals = 0;
    }
    bool truth() const { return number != 0; }
};

}  // namespace qb::expr
