// Little-endian decode and encode helpers over byte spans: the one byte codec of every file
// layout (the engine's dBASE files, the settings files, the tests that look at bytes).  Every
// access is bounds-checked: a value that does not lie inside the span yields false (or, from the
// _at readers, 0), never a read or write past it.  File bytes go through these and nothing else;
// no struct is ever cast over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qb {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

// The bytes of an image held as text (tests and side files often build one in a std::string).
inline Bytes bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline MutableBytes bytes_of(std::string& text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

inline bool get_u8(Bytes bytes, std::size_t offset, std::uint8_t* out) {
    if (offset >= bytes.size()) return false;
    *out = bytes[offset];
    return true;
}

inline bool get_u16(Bytes bytes, std::size_t offset, std::uint16_t* out) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return false;
    *out = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return true;
}

inline bool get_u32(Bytes bytes, std::size_t offset, std::uint32_t* out) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    *out = static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    return true;
}

inline bool get_u64(Bytes bytes, std::size_t offset, std::uint64_t* out) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return false;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    *out = value;
    return true;
}

// The value at offset, or 0 when it does not lie inside the span (a layout whose missing tail
// reads as zero, or one whose bounds the caller checked once for a whole page).
inline std::uint8_t u8_at(Bytes bytes, std::size_t offset) {
    std::uint8_t value = 0;
    return get_u8(bytes, offset, &value) ? value : 0;
}
inline std::uint16_t u16_at(Bytes bytes, std::size_t offset) {
    std::uint16_t value = 0;
    return get_u16(bytes, offset, &value) ? value : 0;
}
inline std::uint32_t u32_at(Bytes bytes, std::size_t offset) {
    std::uint32_t value = 0;
    return get_u32(bytes, offset, &value) ? value : 0;
}

inline bool put_u16(MutableBytes bytes, std::size_t offset, std::uint16_t value) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return false;
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

inline bool put_u32(MutableBytes bytes, std::size_t offset, std::uint32_t value) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

inline bool put_u64(MutableBytes bytes, std::size_t offset, std::uint64_t value) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return false;
    for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

}  // namespace qb
