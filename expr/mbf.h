// Numbers in compiled formulas are 8-byte Microsoft Binary Format doubles:
//
//   byte 0..6  mantissa, least significant byte first; the top bit of byte 6 is the sign
//   byte 7     exponent, biased by 128; 0 means the value is zero (the mantissa is ignored)
//
// The value is 0.1mmm...(binary) x 2^(exponent - 128): the leading 1 of the 56-bit mantissa is
// implied and its place holds the sign.  MBF magnitudes run from 2^-128 to just below 2^127.
//
// Every IEEE double inside that range is held exactly (MBF has 56 mantissa bits, IEEE 53).
// Values MBF cannot hold are encoded by one fixed rule:
//   - zero and negative zero        -> all eight bytes 0 (MBF has no negative zero)
//   - magnitude below 2^-128         -> zero (this covers every IEEE denormal)
//   - magnitude 2^127 or more, +-Inf -> the largest MBF magnitude with the value's sign
//   - NaN                             -> zero
// and the status tells which rule applied.  Decoding rounds the 56-bit mantissa to the nearest
// double (ties to even); every decoded value is finite.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qb::expr {

using MbfBytes = std::array<std::uint8_t, 8>;

enum class MbfStatus { exact, underflow, overflow, not_a_number };

struct MbfEncoding {
    MbfBytes bytes;
    MbfStatus status;
};

MbfEncoding encode_mbf(double value);
double decode_mbf(const MbfBytes& bytes);

// Reads the first eight bytes; there are at least eight (asserted in debug builds).
double decode_mbf(std::string_view bytes);
// Appends the eight bytes of value to out.
template <typename String>
void append_mbf(String& out, double value) {
    MbfBytes bytes = encode_mbf(value).bytes;
    for (std::uint8_t byte : bytes) out.push_back(static_cast<char>(byte));
}

}  // namespace qb::expr
