// Finding and replacing a text without regard to case.
#include "view/text_find.h"

#include <gtest/gtest.h>

#include <string>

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
