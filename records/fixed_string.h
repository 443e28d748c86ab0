// A string of fixed capacity that can live in shared memory: no pointers, trivially copyable.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qb {

template <std::size_t Capacity>
struct FixedString {
    static_assert(Capacity > 0 && Capacity < 65536);
    std::uint16_t length = 0;
    char bytes[Capacity] = {};

    static constexpr std::size_t capacity() { return Capacity; }
    std::string_view view() const { return {bytes, length}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return length == 0; }
    // Longer texts are cut at the capacity: the field widths are part of the record layout.
    void assign(std::string_view text) {
        length = static_cast<std::uint16_t>(text.size() < Capacity ? text.size() : Capacity);
        std::memcpy(bytes, text.data(), length);
    }
    void clear() { length = 0; }
    FixedString& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    bool operator==(std::string_view text) const { return view() == text; }
};

}  // namespace qb
