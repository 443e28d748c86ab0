/*
 * Pins down how KeyDecoder turns terminal bytes into PC key strings: single characters in code
 * page 437 and extended keys made from a scan code. A table covers the translations, and each row
 * gets its own decoder through decode(), so no row depends on an earlier one. Two further tests
 * drive a decoder by hand to watch what that helper hides: the pending state after an ESC and a
 * sequence that arrives in two parts. The order of use is feed() for each byte, then expire() once
 * the Esc delay has run out.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace qb::console {
namespace {

using platform::keys::extended;

// The parentheses matter: std::string{1, c} would be a string of two characters, the first with
// code 1.
std::string ch(char c) {
    return std::string(1, c);
}

// Feeds the bytes as one burst, then lets the Esc delay run out.
std::vector<std::string> decode(std::string_view bytes, std::uint8_t erase = 0x7F) {
    KeyDecoder decoder(erase);
    std::vector<std::string> keys;
    for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
    // Settles whatever is still open: a lone ESC becomes the Esc key and ESC [ becomes Alt-[.
    // After complete input it adds nothing.
    decoder.expire(keys);
    // Holds for every row. A decoder that stayed pending would make TerminalKeys::next_key() poll
    // with the short Esc delay instead of waiting without limit.
    EXPECT_FALSE(decoder.pending());
    return keys;
}

// One row of the table: a label for the failure message, the raw input and the keys expected in
// order. An empty key list means that the input must produce nothing.
struct Case {
    const char* what;
    // A std::string rather than a char pointer, so that a row can contain a NUL byte, as
    // Ctrl-Space does.
    std::string bytes;
    std::vector<std::string> keys;
};

// Terminals spell the same key differently: F1 may arrive as ESC O P, ESC [ 11 ~ or ESC [ [ A, and
// all three must give f(1). A second parameter of 2, 3 or 5 means Shift, Alt or Ctrl. Shifted
// function keys have consecutive scan codes from 0x54, so Shift-F8 is 0x54 + 7 = 0x5B and
// Shift-F10 is 0x5D; those with Ctrl start at 0x5E, which puts Ctrl-F10 at 0x67.
TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    // Some literals are split because a hex escape swallows every hex digit after it: "\x1be"
    // would be a single escape, not ESC and e. Rows with bad input end in a good key to show that
    // decoding recovers: after 0xC3 the "(" is no continuation byte, so the lead byte is dropped
    // and "(" is kept. In the cut-off row the second ESC abandons ESC [ 1 and starts the Up key.
    // The left arrow and the note are the code page 437 glyphs of codes 27 and 13, so without
    // their row's rule they could pass for Esc and Enter.
    const std::vector<Case> cases = {
        {"F1-F4 SS3",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {platform::keys::f(1), platform::keys::f(2), platform::keys::f(3), platform::keys::f(4)}},
        {"F5-F10",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {platform::keys::f(5), platform::keys::f(6), platform::keys::f(7), platform::keys::f(8),
          platform::keys::f(9), platform::keys::f(10)}},
        {"rxvt F1-F4", "\x1b[11~\x1b[14~", {platform::keys::f(1), platform::keys::f(4)}},
        {"Linux console F1-F5", "\x1b[[A\x1b[[E", {platform::keys::f(1), platform::keys::f(5)}},
        {"Shift/Ctrl/Alt-F1",
         "\x1b[1;2P\x1b[1;5P\x1b[1;3P",
         {platform::keys::extended(0x54), platform::keys::extended(0x5E),
          platform::keys::extended(0x68)}},
        {"Shift-F10 Ctrl-F10",
         "\x1b[21;2~\x1b[21;5~",
         {platform::keys::extended(0x5D), platform::keys::extended(0x67)}},
        {"Alt-F10", "\x1b[21;3~", {platform::keys::extended(platform::keys::kScanAltF10)}},
        {"Alt-F10 as ESC prefix",
         "\x1b\x1b[21~",
         {platform::keys::extended(platform::keys::kScanAltF10)}},
        {"F12 stands in for Alt-F10",
         "\x1b[24~",
         {platform::keys::extended(platform::keys::kScanAltF10)}},
        {"F11", "\x1b[23~", {platform::keys::extended(0x85)}},
        {"Linux Shift-F1, Shift-F8",
         "\x1b[25~\x1b[34~",
         {platform::keys::extended(0x54), platform::keys::extended(0x5B)}},
        {"arrows CSI",
         "\x1b[A\x1b[B\x1b[C\x1b[D",
         {platform::keys::extended(platform::keys::kScanUp),
          platform::keys::extended(platform::keys::kScanDown),
          platform::keys::extended(platform::keys::kScanRight),
          platform::keys::extended(platform::keys::kScanLeft)}},
        {"arrows SS3 (application mode)",
         "\x1bOA\x1bOD",
         {platform::keys::extended(platform::keys::kScanUp),
          platform::keys::extended(platform::keys::kScanLeft)}},
        {"Home/End tmux and Linux",
         "\x1b[1~\x1b[4~",
         {platform::keys::extended(platform::keys::kScanHome),
          platform::keys::extended(platform::keys::kScanEnd)}},
        {"Home/End xterm",
         "\x1b[H\x1b[F\x1bOH\x1bOF",
         {platform::keys::extended(platform::keys::kScanHome),
          platform::keys::extended(platform::keys::kScanEnd),
          platform::keys::extended(platform::keys::kScanHome),
          platform::keys::extended(platform::keys::kScanEnd)}},
        {"Home/End rxvt",
         "\x1b[7~\x1b[8~",
         {platform::keys::extended(platform::keys::kScanHome),
          platform::keys::extended(platform::keys::kScanEnd)}},
        {"PgUp PgDn Ins Del",
         "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {platform::keys::extended(platform::keys::kScanPageUp),
          platform::keys::extended(platform::keys::kScanPageDown),
          platform::keys::extended(platform::keys::kScanInsert),
          platform::keys::extended(platform::keys::kScanDelete)}},
        {"Shift-Tab", "\x1b[Z", {platform::keys::extended(platform::keys::kScanShiftTab)}},
        {"Ctrl-Left/Right",
         "\x1b[1;5D\x1b[1;5C",
         {extended(platform::keys::kScanCtrlLeft), extended(platform::keys::kScanCtrlRight)}},
        {"Ctrl-Home/End",
         "\x1b[1;5H\x1b[1;5F",
         {extended(platform::keys::kScanCtrlHome), extended(platform::keys::kScanCtrlEnd)}},
        {"Ctrl-PgUp/PgDn",
         "\x1b[5;5~\x1b[6;5~",
         {extended(platform::keys::kScanCtrlPageUp), extended(platform::keys::kScanCtrlPageDown)}},
        {"rxvt Ctrl keys",
         "\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
         {extended(platform::keys::kScanCtrlLeft), extended(platform::keys::kScanCtrlRight),
          extended(platform::keys::kScanCtrlHome), extended(platform::keys::kScanCtrlEnd),
          extended(platform::keys::kScanCtrlPageUp), extended(platform::keys::kScanCtrlPageDown)}},
        {"Shift-Left is Left, Ctrl-Shift-Left is Ctrl-Left",
         "\x1b[1;2D\x1b[1;6D",
         {extended(platform::keys::kScanLeft), extended(platform::keys::kScanCtrlLeft)}},
        {"Alt-e Alt-E Alt-1",
         "\x1b"
         "e\x1b"
         "E\x1b"
         "1",
         {extended(platform::keys::kScanAltE), extended(platform::keys::kScanAltE),
          extended(0x78)}},
        {"Alt-Tab stands in for Shift-Tab", "\x1b\t", {extended(platform::keys::kScanShiftTab)}},
        {"ordinary keys", "aZ 9\r\t", {"a", "Z", " ", "9", ch(13), ch(9)}},
        {"Backspace and Ctrl-Backspace",
         "\x7f\x08",
         {ch(platform::keys::kBackspace), ch(platform::keys::kClearField)}},
        {"Ctrl-A, Ctrl-C stay characters", "\x01\x03", {ch(1), ch(3)}},
        {"Ctrl-Space", std::string("\0", 1), {extended(0x03)}},
        {"UTF-8 becomes code page 437",
         "\xc3\xa9\xe2\x95\x90\xc3\x87",
         {ch('\x82'), ch('\xcd'), ch('\x80')}},
        {"look-alikes: beta, micro", "\xce\xb2\xce\xbc", {ch('\xe1'), ch('\xe6')}},
        {"no code page 437 code: ignored",
         "\xe2\x82\xac"
         "a",
         {"a"}},
        {"glyphs of control codes are not keys", "\xe2\x86\x90\xe2\x99\xaa", {}},
        {"no-break space", "\xc2\xa0", {ch('\xff')}},
        {"invalid UTF-8 dropped", "\xff\x80\xc3(", {"("}},
        {"lone Esc", "\x1b", {ch(27)}},
        {"Esc Esc", "\x1b\x1b", {ch(27), ch(27)}},
        {"ESC [ alone is Alt-[", "\x1b[", {extended(0x1A)}},
        {"unknown CSI dropped", "\x1b[99~x\x1b[1;5Xy\x1b[?1;2cz", {"x", "y", "z"}},
        {"too many parameters dropped", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12~q", {"q"}},
        {"cut-off sequence then a key", "\x1b[1\x1b[A", {extended(platform::keys::kScanUp)}},
        {"keypad application mode", "\x1bOM\x1bOq", {ch(13), "1"}},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and the label tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

// The erase byte swaps two roles. With 0x08 as erase, 0x08 is Backspace and 0x7F clears the field,
// the reverse of the table row that uses the default 0x7F.
TEST(KeyDecoder, EraseByteDecidesWhichIsBackspace) {
    EXPECT_EQ(decode("\x08\x7f", 0x08),
              (std::vector<std::string>{ch(platform::keys::kBackspace),
                                        ch(platform::keys::kClearField)}));
}

// An ESC may be the Esc key or the start of a sequence, and only time can tell. Without the
// expire() in between, ESC and x would be taken together as an Alt key, as ESC e is in the table.
TEST(KeyDecoder, EscapeWaitsForTheDelayThenTheNextByteIsAKey) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed(0x1b, keys);
    EXPECT_TRUE(decoder.pending());
    // No key may come out yet, since it could not be taken back if more bytes followed.
    EXPECT_TRUE(keys.empty());
    decoder.expire(keys);
    decoder.feed('x', keys);
    EXPECT_EQ(keys, (std::vector<std::string>{ch(27), "x"}));
    EXPECT_FALSE(decoder.pending());
}

// A read can stop anywhere in a sequence, here between a parameter and its separator. With no
// expire() between the parts they join to ESC [ 21 ; 3 ~, which is Alt-F10.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsStillOneKey) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    // Looping over a string_view leaves out the literal's terminating NUL, which would otherwise
    // be fed as well and count as a byte of the sequence.
    for (char c : std::string_view("\x1b[21")) decoder.feed(static_cast<std::uint8_t>(c), keys);
    // This is what tells the caller to allow the rest of the sequence its delay rather than wait
    // for a new key.
    EXPECT_TRUE(decoder.pending());
    for (char c : std::string_view(";3~")) decoder.feed(static_cast<std::uint8_t>(c), keys);
    EXPECT_EQ(keys,
              std::vector<std::string>{platform::keys::extended(platform::keys::kScanAltF10)});
}

}  // namespace
}  // namespace qb::console
