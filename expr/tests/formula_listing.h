// A compiled formula as a line of op names, for test messages: "FIELD C1 TEXT'smith' =" instead
// of the bytes F5 43 00 01 F2 73 6D ... 72.  A byte that is no op shows as ?XX.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "expr/function_table.h"
#include "expr/mbf.h"
#include "expr/opcodes.h"

namespace qb::expr::testing {

// Reads one op per turn, and each branch moves at least one byte on, so damaged code still ends
// the loop. A record too short for its size check drops to the operator lookup and then to the hex
// form, after which its remaining bytes are read as ops of their own.
inline std::string formula_listing(std::string_view code) {
    std::string out;
    auto add = [&out](const std::string& word) {
        if (!out.empty()) out += ' ';
        out += word;
    };
    auto hex = [](std::uint8_t byte) {
        char text[8];
        std::snprintf(text, sizeof text, "?%02X", byte);
        return std::string(text);
    };
    std::size_t at = 0;
    while (at < code.size()) {
        // Without the cast, a signed char such as F5 would be negative and match no op.
        const auto byte = static_cast<std::uint8_t>(code[at]);
        const std::string_view rest = code.substr(at);
        if (byte == op::kFalse || byte == op::kTrue) {
            add(byte == op::kTrue ? ".T." : ".F.");
            at += 1;
        } else if (byte == op::kText) {
            const std::size_t end = code.find('\0', at + 1);
            // If no zero byte is found, end is npos and the length becomes huge, but substr stops
            // at the end of the code.
            add("TEXT'" + std::string(code.substr(at + 1, end - at - 1)) + "'");
            at = end == std::string_view::npos ? code.size() : end + 1;
        } else if (byte == op::kNumber && rest.size() >= kNumberRecordSize) {
            char text[64];
            // Seventeen digits are enough to tell any two doubles apart.
            std::snprintf(text, sizeof text, "NUM(%d)%.17g", static_cast<int>(rest[1]),
                          decode_mbf(rest.substr(2)));
            add(text);
            at += kNumberRecordSize;
        } else if (byte == op::kDate && rest.size() >= kDateRecordSize) {
            char text[64];
            std::snprintf(text, sizeof text, "DATE%.17g", decode_mbf(rest.substr(1)));
            add(text);
            at += kDateRecordSize;
        } else if (byte == op::kField && rest.size() >= kFieldRecordSize) {
            // F5 43 00 01 becomes FIELDC1; the third byte is not shown.
            add("FIELD" + std::string(1, rest[1]) +
                std::to_string(static_cast<std::uint8_t>(rest[3])));
            at += kFieldRecordSize;
        } else if (byte == op::kCall && rest.size() >= 2) {
            const int index = static_cast<std::uint8_t>(rest[1]);
            // Function numbers start at 1 and the table at 0, so 22 hex, which is 34, reads entry
            // 33. A number outside the table is printed as CALL and the number.
            add(index >= 1 && index <= kFunctionCount
                    ? std::string(kFunctions[static_cast<std::size_t>(index - 1)].name) + "()"
                    : "CALL" + std::to_string(index));
            at += 2;
        } else if (const OperatorInfo* info = find_operator(byte); info != nullptr) {
            add(std::string(info->name));
            at += 1;
        } else {
            add(hex(byte));
            at += 1;
        }
    }
    return out;
}

}  // namespace qb::expr::testing
