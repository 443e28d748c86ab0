#include "view/text_find.h"

#include <algorithm>
#include <cstring>

#include "db/record_image.h"
#include "records/cp437_text.h"

namespace qb::view {

namespace {

// The first place of c in [from, end), or end.
const char* next_of(const char* from, const char* end, char c) {
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at == nullptr ? end : static_cast<const char*>(at);
}

}  // namespace

std::size_t find_upper(std::string_view value, std::string_view upper_text, std::size_t from) {
    const std::size_t n = upper_text.size();
    if (n == 0 || value.size() < n || from > value.size() - n) return std::string_view::npos;
    // The places where the first character stands, in either case, are found with memchr (a run
    // through the records looks at every field and memo text); only there is the rest compared.
    const char first = upper_text[0];
    const char first_lower = lower(first);
    const char* const begin = value.data();
    const char* const end = begin + (value.size() - n + 1);  // past the last place it can start
    const char* upper_at = next_of(begin + from, end, first);
    const char* lower_at = first_lower != first ? next_of(begin + from, end, first_lower) : end;
    for (;;) {
        const char* at = std::min(upper_at, lower_at);
        if (at == end) return std::string_view::npos;
        std::size_t j = 1;
        while (j < n && upper(at[j]) == upper_text[j]) ++j;
        if (j == n) return static_cast<std::size_t>(at - begin);
        if (at == upper_at) upper_at = next_of(at + 1, end, first);
        if (at == lower_at) lower_at = next_of(at + 1, end, first_lower);
    }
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
