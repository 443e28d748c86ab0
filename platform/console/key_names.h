// The names of keys in key scripts ("Enter", "C-PgUp", "A-F10" ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::console {

// The key string of a name, case-insensitive; nullopt when the name is unknown.
std::optional<std::string> key_of_name(std::string_view name);

}  // namespace qb::console
