#include "expr/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace qb::expr {
namespace {

// strtod (correctly rounded in glibc) is the reference for every text below: the reading of a
// numeric field takes a shorter way for plain digits and must give the same double, bit for bit.
void expect_as_strtod(const std::string& text) {
    const std::optional<double> read = leading_number(text);
    ASSERT_TRUE(read.has_value()) << '"' << text << '"';
    const double expected = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected))
        << '"' << text << "\" read " << *read << ", strtod " << expected;
}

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

// A numeric field's own form is read with its places known; whatever that reading takes it must
// read as read_plain_decimal does, and the forms a field is written in it must take.
TEST(FieldDecimal, TakesTheFieldFormsAndReadsThemAsThePlainReadingDoes) {
    struct Case {
        const char* text;
        int decimals;
        bool taken;
    };
    const Case cases[] = {
        {"   1234.56", 2, true},  {"  -1234.56", 2, true},
        {"      0.00", 2, true},  {"     -0.00", 2, true},
        {"       .50", 2, true},  {"      -.5", 1, true},
        {"+12.5", 1, true},       {"12345678", 0, true},
        {"     7", 0, true},      {"1234567890.12345", 5, true},
        {"   1234.5", 2, false},  {"   1234.567", 2, false},
        {"  12 34.56", 2, false}, {"  - 34.56", 2, false},
        {"   1E3.00", 2, false},  {"      .  ", 2, false},
        {"        ", 0, false},   {"       -", 0, false},
        {"  12.34", 0, false},    {".5", 1, true},
        {"5", 1, false},          {"1234567890123456", 0, false},
    };
    for (const Case& c : cases) {
        PlainDecimal got, want;
        const bool taken = read_field_decimal(c.text, c.decimals, &got);
        EXPECT_EQ(taken, c.taken) << '"' << c.text << '"';
        if (!taken) continue;
        ASSERT_TRUE(read_plain_decimal(c.text, &want)) << '"' << c.text << '"';
        EXPECT_EQ(got.mantissa, want.mantissa) << '"' << c.text << '"';
        EXPECT_EQ(got.fraction, want.fraction) << '"' << c.text << '"';
        EXPECT_EQ(got.negative, want.negative) << '"' << c.text << '"';
    }
    // Random texts of the bytes a field may hold, at every width a field has.
    std::mt19937_64 random(20261225);
    const std::string alphabet = "   0123456789.-+E x";
    int taken = 0;
    for (int i = 0; i < 300000; ++i) {
        const int width = 1 + static_cast<int>(random() % 19);
        const int decimals = static_cast<int>(random() % 6);
        std::string text;
        if (random() % 2 == 0) {  // a field's own form, most of the time, with a byte changed
            const double value =
                static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                100.0;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
            text = buffer;
            if (random() % 4 == 0)
                text[random() % text.size()] = alphabet[random() % alphabet.size()];
        } else {
            for (int k = 0; k < width; ++k) text += alphabet[random() % alphabet.size()];
        }
        PlainDecimal got, want;
        if (!read_field_decimal(text, decimals, &got)) continue;
        ++taken;
        ASSERT_TRUE(read_plain_decimal(text, &want)) << '"' << text << "\" " << decimals;
        ASSERT_EQ(got.mantissa, want.mantissa) << '"' << text << "\" " << decimals;
        ASSERT_EQ(got.fraction, want.fraction) << '"' << text << "\" " << decimals;
        ASSERT_EQ(got.negative, want.negative) << '"' << text << "\" " << decimals;
    }
    EXPECT_GT(taken, 50000);
}

}  // namespace
}  // namespace qb::expr
