// The memo editor's text: wrapping, soft line breaks, the keys' changes and moves, the full
// buffer and the read-only text.
#include <gtest/gtest.h>

#include <string>

#include "view/memo_text.h"

namespace qb::view {
namespace {

constexpr std::size_t kRoom = 5007;

std::string line_text(const MemoText& m, int l) {
    const MemoText::Line& line = m.lines()[static_cast<std::size_t>(l)];
    return m.text().substr(line.start, line.end - line.start);
}

std::string typed(MemoText& m, const std::string& keys) {
    for (char c : keys) m.type(static_cast<unsigned char>(c));
    return m.text();
}

TEST(MemoText, ParagraphsWrapAfterTheLastSeparatorThatFits) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    MemoText m(words + "\r\nnext", kRoom, false);
    std::string joined;
    int hard = 0;
    for (int l = 0; l < static_cast<int>(m.lines().size()); ++l) {
        const std::string text = line_text(m, l);
        EXPECT_LE(text.size(), 67u) << l;
        joined += text;
        if (m.lines()[static_cast<std::size_t>(l)].hard) {
            ++hard;
            joined += "\r\n";
        } else if (l + 1 < static_cast<int>(m.lines().size())) {
            EXPECT_EQ(text.back(), ' ') << "a wrapped line ends after a separator: " << l;
        }
    }
    EXPECT_EQ(joined, m.text());
    EXPECT_EQ(hard, 1);
    EXPECT_EQ(line_text(m, static_cast<int>(m.lines().size()) - 1), "next");
}

TEST(MemoText, AWordLongerThanALineIsBrokenAt67AndSoftBreaksAreSeparators) {
    MemoText long_word(std::string(100, 'x'), kRoom, false);
    ASSERT_EQ(long_word.lines().size(), 2u);
    EXPECT_EQ(line_text(long_word, 0).size(), 67u);
    // Another tool's soft break (141, LF) is a separator, not a line end: the text is one line
    // while it fits, and a wrap breaks after it.
    const std::string soft = "alpha\x8d\nbeta";
    MemoText short_text(soft, kRoom, false);
    EXPECT_EQ(short_text.lines().size(), 1u);
    EXPECT_EQ(short_text.shown(5), ' ');
    EXPECT_EQ(short_text.shown(6), ' ');
    const std::string wrapped = std::string(60, 'a') + "\x8d\n" + std::string(10, 'b');
    MemoText m(wrapped, kRoom, false);
    ASSERT_EQ(m.lines().size(), 2u);
    EXPECT_EQ(line_text(m, 1), std::string(10, 'b'));
    // Editing elsewhere keeps the soft break as it was.
    m.text_end();
    EXPECT_EQ(typed(m, "!"), wrapped + "!");
}

TEST(MemoText, EnterBackspaceDeleteAndDeleteLine) {
    MemoText m("", kRoom, false);
    EXPECT_FALSE(m.changed());
    typed(m, "one");
    m.new_line();
    typed(m, "two");
    EXPECT_EQ(m.text(), "one\r\ntwo");
    EXPECT_TRUE(m.changed());
    m.home();
    EXPECT_TRUE(m.backspace());  // the line end goes as a pair
    EXPECT_EQ(m.text(), "onetwo");
    m.new_line();
    m.up();
    m.end();
    EXPECT_TRUE(m.delete_char());  // Del on the line end joins the lines
    EXPECT_EQ(m.text(), "onetwo");
    m.new_line();
    m.new_line();
    m.up();
    EXPECT_TRUE(m.delete_line());  // the empty middle line and its end
    EXPECT_EQ(m.text(), "one\r\ntwo");
    m.text_start();
    EXPECT_FALSE(m.backspace());  // nothing before the very start
}

TEST(MemoText, OverwriteReplacesButInsertsBeforeALineEnd) {
    MemoText m("abc\r\ndef", kRoom, false);
    m.toggle_insert();
    EXPECT_FALSE(m.insert_mode());
    typed(m, "XYZW");
    EXPECT_EQ(m.text(), "XYZW\r\ndef");
    MemoText soft("ab\x8d\ncd", kRoom, false);
    soft.toggle_insert();
    soft.right();
    soft.right();
    typed(soft, "Q");
    EXPECT_EQ(soft.text(), "abQ\x8d\ncd");
}

TEST(MemoText, AFullBufferStopsInsertingButNotOverwriting) {
    MemoText m(std::string(kRoom - 2, 'a'), kRoom, false);
    m.text_end();
    EXPECT_TRUE(m.type('b'));
    EXPECT_TRUE(m.type('c'));
    EXPECT_FALSE(m.type('d'));
    EXPECT_FALSE(m.new_line());
    EXPECT_EQ(m.text().size(), kRoom);
    m.text_start();
    m.toggle_insert();
    EXPECT_TRUE(m.type('Z'));
    EXPECT_EQ(m.text().size(), kRoom);
    EXPECT_EQ(m.text()[0], 'Z');
}

TEST(MemoText, AReadOnlyTextRefusesEveryChange) {
    MemoText m("keep\r\nthis", kRoom, true);
    m.text_end();
    EXPECT_FALSE(m.type('x'));
    EXPECT_FALSE(m.new_line());
    EXPECT_FALSE(m.backspace());
    m.text_start();
    EXPECT_FALSE(m.delete_char());
    EXPECT_FALSE(m.delete_line());
    EXPECT_EQ(m.text(), "keep\r\nthis");
    EXPECT_FALSE(m.changed());
}

TEST(MemoText, MovesByCharacterLineWordAndWindow) {
    MemoText m("first line\r\nsecond\r\nthird one", kRoom, false);
    m.text_start();
    m.end();
    EXPECT_EQ(m.cursor(), 10u);
    EXPECT_TRUE(m.right());  // past the line end: the start of the next line
    EXPECT_EQ(m.cursor_line(), 1);
    EXPECT_EQ(m.cursor_column(), 0);
    EXPECT_TRUE(m.left());  // back onto the line end, never onto its LF
    EXPECT_EQ(m.cursor(), 10u);
    m.down();
    m.down();
    EXPECT_EQ(m.cursor_line(), 2);
    EXPECT_EQ(m.cursor_column(), 6);  // "second" is 6 long: the column was clamped to it
    m.home();
    m.word_right();
    EXPECT_EQ(m.text().substr(m.cursor()), "one");
    m.word_left();
    m.word_left();
    EXPECT_EQ(m.text().substr(m.cursor(), 6), "second");
    EXPECT_FALSE((m.text_start(), m.up()));
    m.text_end();
    EXPECT_FALSE(m.right());
    EXPECT_EQ(m.cursor(), m.text().size());
}

TEST(MemoText, TheWindowScrollsAtItsLastRowAndByPages) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    MemoText m(text, kRoom, false);
    for (int i = 0; i < 21; ++i) m.down();
    EXPECT_EQ(m.top(), 0);
    m.down();
    EXPECT_EQ(m.top(), 1);
    m.page_down();
    EXPECT_EQ(m.cursor_line(), 44);
    EXPECT_EQ(m.top(), 23);
    m.window_top();
    EXPECT_EQ(m.cursor_line(), 23);
    m.window_bottom();
    EXPECT_EQ(m.cursor_line(), 44);
    m.page_up();
    EXPECT_EQ(m.cursor_line(), 22);
    EXPECT_EQ(m.top(), 1);
}

}  // namespace
}  // namespace qb::view
