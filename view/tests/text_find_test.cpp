// Finding and replacing a text without regard to case.
#include "view/text_find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "records/cp437_text.h"

namespace qb::view {
namespace {

TEST(TextFind, FindsTheFirstPlaceInEitherCase) {
    constexpr std::size_t npos = std::string_view::npos;
    struct Case {
        std::string value, upper_text;
        std::size_t from, expected;
    };
    const Case cases[] = {
        {"Customer note", "NOTE", 0, 9},
        {"customer NOTE", "NOTE", 0, 9},
        {"nonote", "NOTE", 0, 2},  // a false start in lower case, then the match
        {"NoNoTe", "NOTE", 0, 2},
        {"nOTNOTE", "NOTE", 0, 3},  // the first letter in both cases before the match
        {"note", "NOTE", 1, npos},
        {"abc note", "NOTE", 4, 4},
        {"abc note", "NOTE", 5, npos},
        {"not", "NOTE", 0, npos},
        {"", "NOTE", 0, npos},
        {"anything", "", 0, npos},
        {"12/25/1987 x", "12/25", 0, 0},  // no letter first: one case only
        {"x 1987-12", "-12", 0, 6},
        {"\x81\x9a", "\x9a", 0, 1},  // code page 437 letters beyond a-z keep their case
        {"\x81", "\x9a", 0, npos},
        {"ends in QQ", "QQQ", 0, npos},
        {"QQQQ", "QQQQ", 0, 0},
        // Values of sixteen bytes and more, looked at sixteen at a time: places in the first
        // piece, across pieces, in the last piece (which overlaps the one before) and after from.
        {"xxxxxxxxxxxxxxxxxxxxxxxxQqqq", "QQQQ", 0, 24},
        {"xxxxxxxxxxxxxxnote", "NOTE", 0, 14},
        {"xxxxxxxxxxxxxxxNOTxxxxxxxxxxNOTE", "NOTE", 0, 28},
        {"xxxxxxxxxxxxxxxxnonotexxxx", "NOTE", 0, 18},
        {"abcdefgh note note note", "NOTE", 10, 14},
        {"abcdefgh note note note", "NOTE", 14, 14},
        {"abcdefgh note note note", "NOTE", 15, 19},
        {"abcdefgh note note note", "NOTE", 20, npos},
        {"Customer note 12: pays within ten days. Ask for the manager", "QQQQ", 0, npos},
        {"Customer note 12: pays within ten days. Ask for the manager", "MANAGER", 0, 52},
        {"Customer note 12: pays within ten days. Ask for the manager", "R", 50, 58},
        {"\xd1\xf1\xd1\xf1\xd1\xf1\xd1\xf1\xd1\xf1\xd1\xf1\xd1\xf1\xd1\xf1q", "Q", 0, 16},
        {"1234567890123456/12/25/1987", "12/25", 0, 17},
        {"12345678901234567890 12/25", "12/25", 0, 21},
        {"xxxxxxxxxxxxxxxxN", "NO", 0, npos},  // a first letter where the text cannot start
        {"abcdefghijklmnopqrst", "KLMNOPQRST", 0, 10},  // a long text: fewer places than a load
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_upper(c.value, c.upper_text, c.from), c.expected)
            << '"' << c.value << "\" / \"" << c.upper_text << "\" from " << c.from;
    }
}

// Every length of value up to 100 and every start, against a plain search of the upper-cased
// value: the places at the first and last byte and on each side of the 16-byte pieces, and
// none that runs past the value's end.
TEST(TextFind, FindsWhatAPlainSearchFindsAtEveryLengthAndStart) {
    auto plain = [](std::string value, const std::string& upper_text, std::size_t from) {
        for (char& c : value) c = upper(c);
        if (upper_text.empty() || from > value.size()) return std::string_view::npos;
        return value.find(upper_text, from);
    };
    for (const std::string text : {"Q", "QU", "NOTE", "A0000035X"}) {
        for (std::size_t length = 0; length <= 100; ++length) {
            for (const std::size_t at :
                 {std::size_t{0}, length / 3, length - std::min(length, text.size() / 2)}) {
                std::string value(length, 'x');
                for (std::size_t i = 0; i < length; i += 7) value[i] = 'q';  // false starts
                if (at + text.size() <= length) value.replace(at, text.size(), text);
                if (length > 0) value[length / 2] = 'n';
                for (std::size_t from = 0; from <= length; ++from) {
                    ASSERT_EQ(find_upper(value, text, from), plain(value, text, from))
                        << '"' << value << "\" / \"" << text << "\" from " << from;
                }
            }
        }
        // A value that ends with the text's first k characters, the rest after it in memory: a
        // place that only fits with the bytes past the value is no place.
        for (std::size_t k = 1; k < text.size(); ++k) {
            for (std::size_t length = k; length <= 100; ++length) {
                const std::string held = std::string(length - k, 'x') + text;
                const std::string_view value = std::string_view(held).substr(0, length);
                EXPECT_EQ(find_upper(value, text, 0), std::string_view::npos)
                    << length << " bytes, " << k << " of \"" << text << '"';
            }
        }
    }
}

TEST(TextFind, ReplacesEveryPlaceAndCutsToTheWidth) {
    int count = 0;
    EXPECT_EQ(replace_upper("a Note, another note", "NOTE", "memo", 40, &count),
              "a memo, another memo");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(replace_upper("aaa", "A", "aa", 4, &count), "aaaa");  // not replaced again
    EXPECT_EQ(count, 3);
    EXPECT_EQ(replace_upper("none here", "X", "y", 20, &count), "none here");
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qb::view
