/*
 * Checks the code page conversions in both directions, the handling of characters that have no
 * place or are malformed, and the language byte texts. Most cases go through converted with a
 * counter for lost characters; since convert adds to that counter, one variable can cover a trip
 * there and back, and it is reset where a new count begins.
 */
#include "codepage/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace qb::codepage {
namespace {

TEST(CodePage, AccentsTravelBetweenEachCodePageAndUtf8) {
    struct Case {
        CodePage page;
        std::string bytes;  // "café Ünïcode ñ" in that code page
    };
    // The literals are split before "code" because c is a hex digit: unsplit, \xAF would swallow
    // it and become one oversized escape.
    const std::string utf8 =
        "caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
        "code \xC3\xB1";
    for (const Case& c : {Case{CodePage::cp437,
                               "caf\x82 \x9An\x8B"
                               "code \xA4"},
                          Case{CodePage::cp850,
                               "caf\x82 \x9An\x8B"
                               "code \xA4"},
                          Case{CodePage::cp1252,
                               "caf\xE9 \xDCn\xEF"
                               "code \xF1"}}) {
        std::size_t lost = 0;
        EXPECT_EQ(converted(c.bytes, c.page, CodePage::utf8, &lost), utf8);
        EXPECT_EQ(converted(utf8, CodePage::utf8, c.page, &lost), c.bytes);
        EXPECT_EQ(lost, 0u) << code_page_name(c.page);
    }
    // Between two code pages: 437's box corner has no place in 1252, 850's has.
    std::size_t lost = 0;
    // 0xC9 is U+2554 in 437, which 1252 lacks, while 0x82 is U+00E9 and becomes 0xE9.
    EXPECT_EQ(converted("\xC9\x82", CodePage::cp437, CodePage::cp1252, &lost), "?\xE9");
    EXPECT_EQ(lost, 1u);
    lost = 0;
    EXPECT_EQ(converted("\xC9\x82", CodePage::cp437, CodePage::cp850, &lost), "\xC9\x82");
    EXPECT_EQ(lost, 0u);
}

TEST(CodePage, WhatHasNoPlaceOrIsNotUtf8BecomesAQuestionMarkAndIsCounted) {
    struct Case {
        std::string utf8;
        std::string in437;
        std::size_t lost;
    };
    // The counts follow from decode_utf8 stepping one byte after a failure. ED A0 80 is rejected
    // as a whole, then A0 and 80 fail as leads, giving three marks. F0 9F 98 80 decodes properly
    // to U+1F600 and fails only in the reverse lookup, giving one.
    for (const Case& c : {Case{"\xE2\x82\xAC 5", "? 5", 1},  // the euro sign
                          Case{"a\xFF"
                               "b",
                               "a?b", 1},                      // not UTF-8
                          Case{"\xC3", "?", 1},                // cut short
                          Case{"\xC0\xAF", "??", 2},           // overlong
                          Case{"\xED\xA0\x80", "???", 3},      // a surrogate
                          Case{"\xF0\x9F\x98\x80!", "?!", 1},  // beyond the BMP
                          Case{"line\r\nnext\t\x01", "line\r\nnext\t\x01", 0}}) {
        std::size_t lost = 0;
        EXPECT_EQ(converted(c.utf8, CodePage::utf8, CodePage::cp437, &lost), c.in437) << c.utf8;
        EXPECT_EQ(lost, c.lost) << c.utf8;
    }
}

TEST(CodePage, EveryByteOfEachCodePageSurvivesTheRoundTrip) {
    for (CodePage page : {CodePage::cp437, CodePage::cp850, CodePage::cp1252}) {
        std::string all;
        // Starts at 1, so a zero byte is not part of this check.
        for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
        std::size_t lost = 0;
        // The same counter goes through both directions, so a loss on either leg fails the check
        // below.
        const std::string there = converted(all, page, CodePage::utf8, &lost);
        EXPECT_EQ(converted(there, CodePage::utf8, page, &lost), all) << code_page_name(page);
        EXPECT_EQ(lost, 0u);
    }
}

TEST(CodePage, LanguageBytes) {
    EXPECT_EQ(language_byte_text(0x01), "437 (01h)");
    EXPECT_EQ(language_byte_text(0x00), "437 (none given)");
    EXPECT_EQ(language_byte_text(0x02), "850 (02h)");
    EXPECT_EQ(language_byte_text(0x57), "1252 (57h)");
    EXPECT_EQ(language_byte_text(0x64), "unknown (64h), read as 437");
    // Only this direction can be checked for equality, as bytes like 0x57 and 0x1B are read but
    // not written.
    for (CodePage page : {CodePage::cp437, CodePage::cp850, CodePage::cp1252})
        EXPECT_EQ(code_page_of(language_byte(page)).page, page);
}

}  // namespace
}  // namespace qb::codepage
