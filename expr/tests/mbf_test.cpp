/*
 * Checks the conversion between doubles and eight-byte MBF numbers in both directions. Byte 7
 * holds the exponent plus 128, the top bit of byte 6 the sign, and the other 55 bits a mantissa
 * whose leading 1 is implied. A double has 53 significant bits, so encoding within the range is
 * exact, whereas decoding has 56 bits and must round. Out-of-range input is reported through a
 * status along with a substitute value.
 */
#include "expr/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace qb::expr {
namespace {

// 10 is 0.625 x 2^4: the exponent byte is 128 + 4 = 0x84, and of the mantissa bits 101 the leading
// 1 is implied, which leaves 01 below the sign bit, 0x20. For -0.75 the exponent is 0 and the sign
// bit joins the remaining 1 to give 0xC0.
TEST(Mbf, KnownEncodings) {
    struct Case {
        double value;
        MbfBytes bytes;
    } cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},         {1.0, {0, 0, 0, 0, 0, 0, 0x00, 0x81}},
        {-1.0, {0, 0, 0, 0, 0, 0, 0x80, 0x81}},  {0.5, {0, 0, 0, 0, 0, 0, 0x00, 0x80}},
        {10.0, {0, 0, 0, 0, 0, 0, 0x20, 0x84}},  {3.0, {0, 0, 0, 0, 0, 0, 0x40, 0x82}},
        {-0.75, {0, 0, 0, 0, 0, 0, 0xC0, 0x80}},
    };
    for (const Case& c : cases) {
        MbfEncoding encoded = encode_mbf(c.value);
        EXPECT_EQ(encoded.bytes, c.bytes) << c.value;
        EXPECT_EQ(encoded.status, MbfStatus::exact) << c.value;
        EXPECT_EQ(decode_mbf(c.bytes), c.value) << c.value;
    }
}

TEST(Mbf, EveryValueInRangeRoundTripsExactly) {
    std::mt19937_64 random(12345);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = random();
        double value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaN are skipped before frexp, which leaves the exponent unspecified for
        // them.
        if (!std::isfinite(value)) continue;
        int exponent;
        std::frexp(value, &exponent);
        // frexp exponents from -127 to 127 map to exponent bytes 1 to 255; byte 0 is kept for
        // zero.
        if (value == 0 || exponent < -127 || exponent > 127) continue;
        MbfEncoding encoded = encode_mbf(value);
        ASSERT_EQ(encoded.status, MbfStatus::exact) << value;
        ASSERT_EQ(decode_mbf(encoded.bytes), value) << value;
    }
    // The first two are the smallest positive value, 0.5 x 2^-127, and the largest double below
    // 2^127.
    for (double edge : {std::ldexp(1.0, -128), std::ldexp(1.0, 127) * (1 - 0x1p-53), 0.1, 1e38,
                        -1e-38, 2451545.0}) {
        EXPECT_EQ(decode_mbf(encode_mbf(edge).bytes), edge) << edge;
        EXPECT_EQ(encode_mbf(edge).status, MbfStatus::exact) << edge;
    }
}

// Too large a value becomes the largest one of its sign, and too small a value or NaN becomes
// zero. 2^-129 is 0.5 x 2^-128, which would need exponent byte 0 and so underflows.
TEST(Mbf, ValuesOutsideTheFormatFollowTheRule) {
    const double inf = std::numeric_limits<double>::infinity();
    const double largest = decode_mbf(MbfBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF});
    struct Case {
        double value;
        MbfStatus status;
        double decoded;
    } cases[] = {
        {-0.0, MbfStatus::exact, 0.0},
        {std::ldexp(1.0, -129), MbfStatus::underflow, 0.0},
        {std::numeric_limits<double>::denorm_min(), MbfStatus::underflow, 0.0},
        {-1e-300, MbfStatus::underflow, 0.0},
        {std::ldexp(1.0, 127), MbfStatus::overflow, largest},
        {1e300, MbfStatus::overflow, largest},
        {-inf, MbfStatus::overflow, -largest},
        {inf, MbfStatus::overflow, largest},
        {std::nan(""), MbfStatus::not_a_number, 0.0},
    };
    for (const Case& c : cases) {
        MbfEncoding encoded = encode_mbf(c.value);
        EXPECT_EQ(encoded.status, c.status) << c.value;
        double decoded = decode_mbf(encoded.bytes);
        EXPECT_EQ(decoded, c.decoded) << c.value;
        // Zero must come back without a sign, which the comparison above cannot tell since -0.0 ==
        // 0.0.
        EXPECT_FALSE(std::signbit(decoded) && decoded == 0) << c.value;
    }
    // The mantissa of 56 ones does not fit a double and rounds up to 2^127.
    EXPECT_NEAR(largest, 1.7014118346046923e38, 1e23);
}

TEST(Mbf, DecodingRoundsTheExtraBitsToNearestEven) {
    // 1 + 2^-55: three bits below a double's precision at exponent 1 -> rounds down to 1.
    MbfBytes just_above_one{0x01, 0, 0, 0, 0, 0, 0x00, 0x81};
    EXPECT_EQ(decode_mbf(just_above_one), 1.0);
    // Half way (dropped bits 100) with an even kept part stays; with an odd kept part rounds up.
    MbfBytes half_even{0x04, 0, 0, 0, 0, 0, 0x00, 0x81};
    EXPECT_EQ(decode_mbf(half_even), 1.0);
    // 0x0C is binary 1100: the low 100 is dropped as exactly half a unit, and the kept part, 1 +
    // 2^-52, is odd, so it goes up to 1 + 2^-51.
    MbfBytes half_odd{0x0C, 0, 0, 0, 0, 0, 0x00, 0x81};
    EXPECT_EQ(decode_mbf(half_odd), 1.0 + 0x1p-51);
    // A zero exponent is zero whatever the mantissa says.
    EXPECT_EQ(decode_mbf(MbfBytes{1, 2, 3, 4, 5, 6, 0xFF, 0}), 0.0);
    // All ones rounds up into the next power of two.
    EXPECT_EQ(decode_mbf(MbfBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x81}), 2.0);
}

TEST(Mbf, EveryExponentDecodesAsTheExactValueRoundedOnce) {
    // The exact value, mantissa x 2^(exponent - 56), fits a long double's 64 bits; converting it
    // to double rounds once, to nearest even: what decoding must give for every exponent byte.
    std::mt19937_64 random(20261224);
    for (int exponent = 1; exponent <= 255; ++exponent) {
        for (int i = 0; i < 400; ++i) {
            MbfBytes bytes{};
            const std::uint64_t bits = random();
            for (int b = 0; b < 7; ++b) bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
            if (i == 0) bytes = {0, 0, 0, 0, 0, 0, 0, 0};  // the smallest mantissa, 0.5
            bytes[7] = static_cast<std::uint8_t>(exponent);
            std::uint64_t mantissa = 0;
            for (int b = 6; b >= 0; --b) mantissa = (mantissa << 8) | bytes[b];
            // Bit 55 is the sign in the stored bytes; it must be read before the implied leading 1
            // takes its place on the next line.
            const bool negative = (mantissa >> 55) & 1;
            mantissa |= std::uint64_t{1} << 55;
            const long double exact =
                std::ldexp(static_cast<long double>(mantissa), exponent - 128 - 56);
            // The smallest result, 2^-128, is still a normal double, so no second rounding for
            // subnormals comes in.
            const double expected = static_cast<double>(negative ? -exact : exact);
            EXPECT_EQ(decode_mbf(bytes), expected) << "exponent byte " << exponent;
        }
    }
}

}  // namespace
}  // namespace qb::expr
