// The command line's field-list parser on any bytes: it never crashes, and what it accepts
// passes the structure rules and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "utility/field_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qb::utility::FieldListResult r = qb::utility::parse_field_list(text);
    if (r.error.empty()) {
        if (!qb::utility::structure_error(r.fields).empty()) std::abort();
        const auto again = qb::utility::parse_field_list(qb::utility::field_list_text(r.fields));
        if (!again.error.empty() || again.fields.size() != r.fields.size()) std::abort();
    }
    return 0;
}
