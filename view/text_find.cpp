#include "view/text_find.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "db/record_image.h"
#include "records/cp437_text.h"

namespace qb::view {

std::size_t find_upper(std::string_view value, std::string_view upper_text, std::size_t from) {
    const std::size_t n = upper_text.size();
    if (n == 0 || value.size() < n || from > value.size() - n) return std::string_view::npos;
    const char first = upper_text[0];
    const char first_lower = lower(first);
    const char* const begin = value.data();
    const char* const end = begin + (value.size() - n + 1);  // past the last place it can start
    auto rest_matches = [&](const char* at) {
        std::size_t j = 1;
        while (j < n && upper(at[j]) == upper_text[j]) ++j;
        return j == n;
    };
#if defined(__SSE2__)
    // A run through the records looks at every field and memo text: the places where the first
    // character stands, in either case, are found sixteen bytes at a time, and only there is
    // the rest compared.  Or-ing 0x20 folds both cases of a letter (upper and lower change a-z
    // only) onto the lower one and no other byte onto it.
    if (value.size() >= 16) {
        const __m128i fold = _mm_set1_epi8(first_lower != first ? 0x20 : 0);
        const __m128i wanted = _mm_set1_epi8(first_lower);
        auto places = [&](const char* load) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(load));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, fold), wanted)));
        };
        auto first_match = [&](const char* load, unsigned hits) -> const char* {
            for (; hits != 0; hits &= hits - 1) {
                const char* place = load + std::countr_zero(hits);
                if (rest_matches(place)) return place;
            }
            return nullptr;
        };
        const char* at = begin + from;
        for (; end - at >= 16; at += 16) {  // sixteen places where the text can start
            if (const char* place = first_match(at, places(at)); place != nullptr)
                return static_cast<std::size_t>(place - begin);
        }
        if (at < end) {  // the last places: a load that ends with the value
            const char* const load = std::min(at, begin + value.size() - 16);
            const unsigned hits = places(load) & (~0u << (at - load)) & ((1u << (end - load)) - 1);
            if (const char* place = first_match(load, hits); place != nullptr)
                return static_cast<std::size_t>(place - begin);
        }
        return std::string_view::npos;
    }
#endif
    for (const char* at = begin + from; at < end; ++at) {
        if ((*at == first || *at == first_lower) && rest_matches(at))
            return static_cast<std::size_t>(at - begin);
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
