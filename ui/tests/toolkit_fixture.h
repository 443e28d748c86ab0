// A fresh machine block, session record and screen for each toolkit test, with a key table,
// colours and the test key queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/session_record.h"

namespace qb::testing {

// Colours the fixture puts in the colour table; every pair differs, so a test can tell them apart.
inline constexpr ColourPair kScreenNormal{7, 0};
inline constexpr ColourPair kScreenHighlight{15, 0};
inline constexpr ColourPair kMessageNormal{14, 1};
inline constexpr ColourPair kMessageHighlight{15, 4};
inline constexpr std::uint8_t kValueColour = 11;
inline constexpr std::uint8_t kKeyColour = 3;
inline constexpr std::uint8_t kBarColour = 6;

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static void press(std::vector<std::string> keys);
    static std::vector<std::string> sounds();
    // Characters of `length` cells from (row, column), 1-based.
    static std::string text_at(int row, int column, int length);
    static std::string row_text(int row) { return text_at(row, 1, 80); }
    static std::uint8_t attr_at(int row, int column);
    static std::uint8_t attr_of(ColourPair colour);
};

// A fresh, empty temporary folder named after the running test, mapped as drive C: of a headless
// machine (the only drive; C: current).  The caller removes it.
std::filesystem::path map_test_drive(std::string_view prefix);

// Key strings of the fixture's key table.
std::string enter();
std::string escape();
std::string ext(unsigned char scan);
std::string main_menu_key();

// The keys for press(): a text of several characters is typed one character at a time; a key
// string (one character, or an extended key, which starts with NUL) stays whole.
std::vector<std::string> typed_keys(std::initializer_list<std::string> list);

}  // namespace qb::testing
