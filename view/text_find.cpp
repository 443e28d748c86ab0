#include "view/text_find.h"

#include <algorithm>

#include "db/record_image.h"
#include "records/cp437_text.h"

namespace qb::view {

std::size_t find_upper(std::string_view value, std::string_view upper_text, std::size_t from) {
    const std::size_t n = upper_text.size();
    if (n == 0 || value.size() < n) return std::string_view::npos;
    const char first = upper_text[0];
    for (std::size_t i = from; i + n <= value.size(); ++i) {
        if (upper(value[i]) != first) continue;
        std::size_t j = 1;
        while (j < n && upper(value[i + j]) == upper_text[j]) ++j;
        if (j == n) return i;
    }
    return std::string_view::npos;
}

std::string replace_upper(std::string_view value, std::string_view upper_text,
                          std::string_view with, std::size_t width, int* count) {
    *count = 0;
    std::string result;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = find_upper(value, upper_text, from);
        if (at == std::string_view::npos) break;
        result.append(value.substr(from, at - from));
        result.append(with);
        from = at + upper_text.size();
        ++*count;
    }
    result.append(value.substr(std::min(from, value.size())));
    if (result.size() > width) result.resize(width);
    return result;
}

std::string text_for_field(const FieldDef& field, std::string_view upper_text, int current_year) {
    const bool separated = std::any_of(upper_text.begin(), upper_text.end(),
                                       [](char c) { return c < '0' || c > '9'; });
    if (field.type != 'D' || !separated) return std::string(upper_text);
    std::string stored;
    if (db::date_to_stored(upper_text, current_year, &stored) != db::DateError::none ||
        stored == std::string(8, ' ')) {
        return std::string(upper_text);
    }
    return stored;
}

}  // namespace qb::view
