/*
 * Checks the bytes render_changes produces from the wanted screen and a record of what the
 * terminal already shows. One test feeds them to a small terminal model and compares every cell,
 * so any sequence that gives the right picture passes. The others compare exact bytes, to pin down
 * how little is sent after a small change, how the cursor is handled and which SGR sequence an
 * attribute gives. The ShownScreen is carried from call to call and has to describe the same
 * terminal throughout.
 */
#include "platform/console/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/console/cp437.h"

namespace qb::console {
namespace {

// A small terminal: follows CUP, SGR (kept as its text) and UTF-8 glyphs, which is all the
// renderer may send apart from cursor shape sequences.
struct Glass {
    // A cell that is never drawn keeps an empty SGR text, so a first rendering that skips it fails
    // the comparison.
    char32_t glyph[platform::kScreenCells] = {};
    std::string sgr[platform::kScreenCells];
    int row = 0, column = 0;
    std::string current_sgr;

    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b') {
                i = escape(bytes, i);
            } else {
                i = glyph_at(bytes, i);
            }
        }
    }
    std::size_t escape(const std::string& bytes, std::size_t i) {
        // Skips Esc and "[" before looking for the final byte, because "[" (0x5B) itself lies in
        // the range of final bytes.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        const std::string sequence = bytes.substr(i, end - i + 1);
        if (sequence.back() == 'H') {
            EXPECT_EQ(std::sscanf(sequence.c_str(), "\x1b[%d;%dH", &row, &column), 2);
            // CUP counts from one and the arrays from zero: "\x1b[3;5H" becomes row 2, column 4.
            --row;
            --column;
        } else if (sequence.back() == 'm') {
            // The new sequence replaces the old one instead of adding to it, which is right only
            // while every SGR sequence starts with the reset 0.
            current_sgr = sequence;
        }
        return end + 1;
    }
    std::size_t glyph_at(const std::string& bytes, std::size_t i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
        // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three. For E2 95
        // 90 that is 2, then 0x95, then 0x2550, the double line.
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) ch = (ch << 6) | (bytes[i + k] & 0x3F);
        EXPECT_LT(column, platform::kScreenColumns) << "wrote past the right edge";
        glyph[row * platform::kScreenColumns + column] = ch;
        sgr[row * platform::kScreenColumns + column] = current_sgr;
        // The column does not wrap to the next row, so the renderer has to move the cursor itself
        // after the last column.
        ++column;
        return i + length;
    }
    void expect_shows(const platform::ScreenMemory& screen, const TerminalTraits& traits) {
        for (int i = 0; i < platform::kScreenCells; ++i) {
            // ASSERT leaves this function at the first wrong cell, which keeps one fault from
            // printing a message for every cell.
            ASSERT_EQ(glyph[i], cp437_glyph(screen.cells[i].character)) << "cell " << i;
            ASSERT_EQ(sgr[i], sgr_for(screen.cells[i].attribute, traits)) << "cell " << i;
        }
    }
};

void scribble(platform::ScreenMemory& screen, std::mt19937& random, int cells) {
    for (int n = 0; n < cells; ++n) {
        platform::ScreenCell& cell = screen.cells[random() % platform::kScreenCells];
        cell.character = static_cast<std::uint8_t>(random());
        // About three cells in four get 0x1E, so neighbours often share an attribute and runs of
        // equal colour occur along with changes of colour.
        cell.attribute = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x1E);
    }
}

TEST(ScreenRenderer, ChangesDrawnOverWhatIsShownGiveTheScreen) {
    const TerminalTraits traits_list[] = {{}, {false, false, CursorStyle::decscusr}, {true, true}};
    for (const TerminalTraits& traits : traits_list) {
        // The fixed seed makes failures repeatable and gives each set of traits the same screens.
        std::mt19937 random(7);
        platform::ScreenMemory screen{};
        ShownScreen shown{};
        Glass glass;
        scribble(screen, random, 3000);
        for (int round = 0; round < 20; ++round) {
            std::string out;
            render_changes(screen, shown, traits, out);
            glass.feed(out);
            glass.expect_shows(screen, traits);
            // Nothing changes after the first round, so the second renders an unchanged screen;
            // the last round renders up to 126 changed cells.
            scribble(screen, random, round * 7);
        }
    }
}

TEST(ScreenRenderer, OnlyWhatChangedIsSent) {
    platform::ScreenMemory screen{};
    for (platform::ScreenCell& cell : screen.cells) cell = {' ', 0x17};
    // With the cursor hidden, no cursor place follows the cells, so the expected strings hold cell
    // output alone.
    screen.cursor_shape = platform::CursorShape::hidden;
    ShownScreen shown{};
    std::string out;
    render_changes(screen, shown, {}, out);
    // The first call draws the whole screen and fills in the record; only what later calls send
    // matters here.
    out.clear();
    render_changes(screen, shown, {}, out);
    EXPECT_EQ(out, "");

    screen.cells[2 * platform::kScreenColumns + 4] = {0xCD, 0x1E};
    render_changes(screen, shown, {}, out);
    EXPECT_EQ(out, "\x1b[3;5H\x1b[0;93;44m\xe2\x95\x90");

    out.clear();
    screen.cells[0] = {'A', 0x17};
    screen.cells[3] = {'B', 0x17};  // two cells apart: bridged, no second cursor move
    render_changes(screen, shown, {}, out);
    // The two unchanged spaces between A and B are sent again, as they share the attribute and
    // take 2 bytes where the move "\x1b[1;4H" takes 6.
    EXPECT_EQ(out, "\x1b[1;1H\x1b[0;37;44mA  B");
}

TEST(ScreenRenderer, CursorShapeAndPlaceAreSentOnlyWhenTheyChange) {
    platform::ScreenMemory screen{};
    ShownScreen shown{};
    std::string out;
    render_changes(screen, shown, {}, out);
    screen.cursor_shape = platform::CursorShape::insert;
    screen.cursor_row = 21;
    screen.cursor_column = 4;
    out.clear();
    render_changes(screen, shown, {}, out);
    EXPECT_EQ(out, "\x1b[?25h\x1b[1 q\x1b[22;5H");
    out.clear();
    render_changes(screen, shown, {}, out);
    EXPECT_EQ(out, "");
    screen.cursor_shape = platform::CursorShape::overwrite;
    render_changes(screen, shown, {}, out);
    // The place is the same as before, so only the shape is sent.
    EXPECT_EQ(out, "\x1b[?25h\x1b[3 q");
    out.clear();
    screen.cursor_shape = platform::CursorShape::hidden;
    render_changes(screen, shown, {false, false, CursorStyle::linux_console}, out);
    EXPECT_EQ(out, "\x1b[?25l\x1b[?1c");
}

// The low four bits are the foreground, with 8 as bright, the next three the background and the
// top bit blink. 0xCE is therefore bright yellow (93) on red (41) with blink (5). PC colours
// number blue 1 and red 4, SGR the other way round. Without bright colours, bold and the plain
// colour take their place (1;33), and mono uses only effects such as underline and reverse.
TEST(ScreenRenderer, AttributesBecomeOneSgrEach) {
    const TerminalTraits colour{}, eight{false, false}, mono{true, true};
    const std::vector<std::tuple<std::uint8_t, TerminalTraits, std::string>> cases = {
        {0x1E, colour, "\x1b[0;93;44m"},  {0xCE, colour, "\x1b[0;93;41;5m"},
        {0x07, colour, "\x1b[0;37;40m"},  {0x4F, colour, "\x1b[0;97;41m"},
        {0x1E, eight, "\x1b[0;1;33;44m"}, {0x70, mono, "\x1b[0;7m"},
        {0x01, mono, "\x1b[0;4m"},        {0x0F, mono, "\x1b[0;1m"},
        {0x87, mono, "\x1b[0;5m"},        {0x00, mono, "\x1b[0;8m"},
    };
    // The cast prints the attribute as a number; a std::uint8_t would come out as a character.
    for (const auto& [attribute, traits, sgr] : cases)
        EXPECT_EQ(sgr_for(attribute, traits), sgr) << int(attribute);
}

}  // namespace
}  // namespace qb::console
