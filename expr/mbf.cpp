#include "expr/mbf.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace qb::expr {

namespace {

constexpr int kMantissaBits = 56;  // including the implied leading bit
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << kMantissaBits) - 1;
constexpr int kMinExponent = -127;  // 0.5 x 2^-127 = 2^-128, the smallest magnitude
constexpr int kMaxExponent = 127;   // 0.1111...b x 2^127, the largest magnitude
constexpr int kDoubleBias = 1023;
constexpr int kDoubleFractionBits = 52;

MbfBytes pack(bool negative, int exponent, std::uint64_t mantissa) {
    MbfBytes bytes{};
    for (int i = 0; i < 7; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x7F) | (negative ? 0x80 : 0));
    bytes[7] = static_cast<std::uint8_t>(exponent + 128);
    return bytes;
}

MbfBytes largest(bool negative) {
    return pack(negative, kMaxExponent, kMantissaMask);
}

}  // namespace

MbfEncoding encode_mbf(double value) {
    if (std::isnan(value)) return {MbfBytes{}, MbfStatus::not_a_number};
    bool negative = std::signbit(value);
    if (std::isinf(value)) return {largest(negative), MbfStatus::overflow};
    if (value == 0) return {MbfBytes{}, MbfStatus::exact};
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    if (exponent < kMinExponent) return {MbfBytes{}, MbfStatus::underflow};
    if (exponent > kMaxExponent) return {largest(negative), MbfStatus::overflow};
    // fraction has at most 53 significant bits, so scaling by 2^56 is exact.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
    return {pack(negative, exponent, mantissa), MbfStatus::exact};
}

namespace {

// The eight bytes as one little-endian number, whatever the host's order.
std::uint64_t mbf_bits(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
    return bits;
}

double decode_bits(std::uint64_t bits) {
    const auto exponent = static_cast<int>(bits >> 56);
    if (exponent == 0) return 0;
    std::uint64_t mantissa = bits & kMantissaMask;
    bool negative = (mantissa >> 55) & 1;
    mantissa |= std::uint64_t{1} << 55;  // the implied leading bit sits where the sign is kept
    // Round 56 bits to the 53 a double holds, ties to even.
    std::uint64_t kept = mantissa >> 3;
    std::uint64_t dropped = mantissa & 7;
    if (dropped > 4 || (dropped == 4 && (kept & 1))) ++kept;
    // 2^(exponent - 128 - 53) lies between 2^-180 and 2^74, a normal double: built from its
    // bits and multiplied, exact as ldexp would be and without its call.
    const auto scale = std::bit_cast<double>(
        static_cast<std::uint64_t>(exponent - 128 - 53 + kDoubleBias) << kDoubleFractionBits);
    double magnitude = static_cast<double>(kept) * scale;
    return negative ? -magnitude : magnitude;
}

}  // namespace

double decode_mbf(const MbfBytes& bytes) {
    return decode_bits(mbf_bits(bytes.data()));
}

double decode_mbf(std::string_view bytes) {
    assert(bytes.size() >= 8);
    return decode_bits(mbf_bits(reinterpret_cast<const unsigned char*>(bytes.data())));
}

}  // namespace qb::expr
