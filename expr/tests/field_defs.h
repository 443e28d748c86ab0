// One field definition from its parts, for formula tests and the formula fuzz targets.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/database_state.h"

namespace qb::expr::testing {

inline FieldDef make_field(std::string_view name, char type, int width, int decimals) {
    FieldDef f;
    f.name.assign(name);
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

}  // namespace qb::expr::testing
