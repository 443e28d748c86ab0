// How the evaluator and the prepared formula compare two values: texts byte by byte, unsigned,
// and the truth of a comparison operator over the sign of a comparison.  Inline, since a search
// compares for every record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "expr/opcodes.h"

namespace qb::expr {

// -1, 0 or 1.  A text compared with a shorter one is first cut to its length unless the
// comparison is exact.
[[gnu::always_inline]] inline int compare_texts(std::string_view a, std::string_view b,
                                                bool exact) {
    if (!exact && a.size() > b.size()) a = a.substr(0, b.size());
    const std::size_t n = std::min(a.size(), b.size());
    if (n <= 16) {  // the usual field and constant: no call
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
    } else if (const int c = std::memcmp(a.data(), b.data(), n); c != 0) {
        return c < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// -1, 0 or 1 as a is below, equal to or above b.
inline int compare_numbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The signs of a comparison for which operator `op_byte` holds, as bits: 1 below, 2 equal,
// 4 above.  A run over many records works this out once for each comparison.
inline std::uint8_t signs_that_hold(std::uint8_t op_byte) {
    switch (op_byte) {
        case op::kGreater:
            return 4;
        case op::kLess:
            return 1;
        case op::kEqual:
            return 2;
        case op::kNotEqual:
            return 5;
        case op::kGreaterEqual:
            return 6;
        default:
            return 3;
    }
}

// Whether a comparison that gave `c` (its sign) holds for the signs of signs_that_hold.
inline bool holds_for(std::uint8_t signs, int c) {
    return ((signs >> (c + 1)) & 1u) != 0;
}

// Whether comparison operator `op_byte` holds for a comparison that gave `c` (its sign).
inline bool comparison_holds(std::uint8_t op_byte, int c) {
    return holds_for(signs_that_hold(op_byte), c);
}

}  // namespace qb::expr
