/*
 * Compares leading_number with strtod on fixed and random texts. Both tests go through one helper
 * that demands a value for each text and the same 64 bits. The fixed list covers the odd forms and
 * the limits of exact doubles, and the random one mixes signs, blanks, points and exponents from a
 * fixed seed, so a failure can be repeated.
 */
#include "expr/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace qb::expr {
namespace {

// strtod (correctly rounded in glibc) is the reference for every text below: the reading of a
// numeric field takes a shorter way for plain digits and must give the same double, bit for bit.
void expect_as_strtod(const std::string& text) {
    const std::optional<double> read = leading_number(text);
    // Even a blank text or a lone sign must give a value, zero as strtod returns it; without one
    // the reads of *read below would be undefined.
    ASSERT_TRUE(read.has_value()) << '"' << text << '"';
    const double expected = std::strtod(text.c_str(), nullptr);
    // Comparing bits tells -0 from 0, which == does not: "-0" keeps its sign, while "-" holds no
    // number and gives plain 0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected))
        << '"' << text << "\" read " << *read << ", strtod " << expected;
}

// 9007199254740993 is 2^53 + 1, which no double holds, so it reads as 9007199254740992. Reading
// stops at the first character that cannot continue the number: "1E" is 1, " 1 2" is 1 and
// "-4.5e+2x" is -450. strtod also takes hexadecimal, inf and nan, forms that do not occur here.
TEST(LeadingNumber, FieldFormsReadAsStrtodReadsThem) {
    const char* cases[] = {"      5000.00",
                           "   -0.01",
                           "-0",
                           "  -0.00",
                           "0",
                           "   ",
                           "",
                           "12.",
                           "-.5",
                           ".5",
                           "+7.25",
                           "999999999999999",
                           "9999999999999999",
                           "12345678901234567890",
                           "0.000000000000001",
                           "123456789012345.6",
                           "1.5E3",
                           "  2e-3",
                           "-4.5e+2x",
                           "1E",
                           "12.5 ",
                           "12.5abc",
                           "-",
                           "+",
                           ".",
                           "-.",
                           " 1 2",
                           "00000000000000000001.5",
                           "4503599627370497",
                           "0.1",
                           "0.3",
                           "  9007199254740993",
                           "1.7976931348623157",
                           "3.14159265358979"};
    for (const char* text : cases) expect_as_strtod(text);
}

TEST(LeadingNumber, RandomPlainNumbersReadAsStrtodReadsThem) {
    std::mt19937_64 random(20261224);
    for (int i = 0; i < 200000; ++i) {
        std::string text(random() % 4, ' ');
        switch (random() % 3) {
            case 0:
                text += '-';
                break;
            case 1:
                text += '+';
                break;
            default:
                break;
        }
        // Up to 22 digits in all go past the 15 or so a double keeps. Both counts may be 0, which
        // leaves texts without a number, such as "-." or "E5". Without the point the two runs of
        // digits join into one whole number.
        const int whole = static_cast<int>(random() % 12);
        const int fraction = static_cast<int>(random() % 12);
        for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 4 != 0) text += '.';
        for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 8 == 0) text += "E" + std::to_string(static_cast<int>(random() % 21) - 10);
        if (random() % 8 == 0) text += ' ';
        expect_as_strtod(text);
    }
}

}  // namespace
}  // namespace qb::expr
