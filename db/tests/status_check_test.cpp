/*
 * Checks how a file manager status is judged for each program, and what the error box then says.
 * classify_status turns a status and its detail into a verdict, and error_box_text builds the
 * message from a location code and a table of class entries. class_entry builds well-formed
 * entries for that table; the damaged one is put together by hand.
 */
#include "db/status_check.h"

#include <gtest/gtest.h>

namespace qb::db {
namespace {

// The same status can mean different things. Status 9 is a box in main, success in search_print,
// and the end of browsing in view, but there only while browsing. Status 7 in view means no key
// unless a record is being replaced. For main, details 310 and 311 of status 5 mark the two sides
// of a limit.
TEST(StatusCheck, VerdictByProgram) {
    using K = ProgramKind;
    using V = StatusVerdict;
    struct Case {
        K kind;
        int status, detail;
        bool browsing, replacing;
        V verdict;
    };
    const Case cases[] = {
        {K::main, 0, 0, false, false, V::success},
        {K::view, 8, 0, false, false, V::success},
        {K::search_print, 8, 77, false, false, V::success},
        {K::main, 2, 0, false, false, V::not_ours},
        {K::main, 5, 202, false, false, V::not_ours},
        {K::main, 5, 310, false, false, V::not_ours},
        {K::main, 5, 311, false, false, V::box},
        {K::main, 5, 4290, false, false, V::success},
        {K::main, 5, 1590, false, false, V::success},
        {K::main, 9, 0, false, false, V::box},
        {K::search_print, 5, 4290, false, false, V::box},
        {K::search_print, 5, 390, false, false, V::success},
        {K::search_print, 5, 1402, false, false, V::success},
        {K::search_print, 9, 0, false, false, V::success},
        {K::search_print, 11, 0, false, false, V::success},
        {K::search_print, 2, 250, false, false, V::box},
        {K::view, 9, 0, true, false, V::browse_end},
        {K::view, 11, 0, true, false, V::browse_end},
        {K::view, 9, 0, false, false, V::box},
        {K::view, 7, 0, false, false, V::no_key},
        {K::view, 7, 0, false, true, V::box},
        {K::view, 3, 0, false, false, V::out_of_range},
        {K::view, 5, 390, false, false, V::box},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_status(c.kind, c.status, c.detail, c.browsing, c.replacing), c.verdict)
            << static_cast<int>(c.kind) << " status " << c.status << " detail " << c.detail;
    }
}

// A class entry: title in 10 characters, the item count, one unused character, then (start,
// length) pairs as character codes from character 13 on, then the item texts.
FixedString<120> class_entry(std::string title, std::vector<std::string> items) {
    // Cutting or padding the title to ten puts the item count at character 11.
    title.resize(10, ' ');
    std::string entry = title + static_cast<char>(items.size()) + ' ';
    // Positions count from 1. With two items the pairs fill characters 13 to 16, so the first text
    // starts at 17 and, being ten long, puts the second at 27.
    std::size_t start = 13 + 2 * items.size();
    for (const std::string& item : items) {
        entry += static_cast<char>(start);
        entry += static_cast<char>(item.size());
        start += item.size();
    }
    // The texts follow in a second pass because all pairs must come before them.
    for (const std::string& item : items) entry += item;
    FixedString<120> out;
    out = entry;
    return out;
}

TEST(ErrorBox, MessageFromTheClassTable) {
    // Classes run from 1 to 5, so entry 0 stays unused.
    FixedString<120> classes[6];
    classes[1] = class_entry("Disk", {" not ready", " read fault"});
    classes[3] = "short";
    struct Case {
        ProgramKind kind;
        // Read as hex digits from the right: class, item, then file. 0x0221 is class 1, item 2,
        // index file; a third digit of 0 adds no file name in front.
        std::uint16_t location;
        const char* message;
        bool retry;
    };
    const Case cases[] = {
        {ProgramKind::search_print, 0x0111, "Data File: Disk not ready", true},
        {ProgramKind::search_print, 0x0221, "Index File: Disk read fault", false},
        {ProgramKind::view, 0x0221, "Index File: Disk read fault", false},
        {ProgramKind::view, 0x0031, "Disk", true},       // item beyond the list: title only
        {ProgramKind::view, 0x0013, "Database", false},  // entry shorter than 11 characters
        {ProgramKind::view, 0x0016, "Database", false},  // class outside 1..5
        {ProgramKind::main, 0x0221, "Index File: Disk read fault ERROR.", true},
    };
    for (const Case& c : cases) {
        const ErrorBoxText box = error_box_text(c.kind, classes, c.location, 1402, 6);
        EXPECT_EQ(box.message, c.message) << std::hex << c.location;
        EXPECT_EQ(box.retry_offered, c.retry) << std::hex << c.location;
    }
}

// The ID digits are listed from the right, so 0x0221 shows as 1 2 2. The line does not depend on
// the class table, which is blank here, and view leaves it empty.
TEST(ErrorBox, MainShowsTheIdLine) {
    FixedString<120> classes[6];
    EXPECT_EQ(error_box_text(ProgramKind::main, classes, 0x0221, 1402, 6).id_line,
              "[Class: 1402   Num: 6   ID: 1  2  2 ]");
    EXPECT_EQ(error_box_text(ProgramKind::view, classes, 0x0221, 1402, 6).id_line, "");
}

TEST(ErrorBox, DamagedClassEntryStaysInBounds) {
    FixedString<120> classes[6];
    std::string entry = "Broken    ";
    entry += static_cast<char>(9);    // claims nine items
    entry += static_cast<char>(200);  // item 1 starts far past the end
    entry += static_cast<char>(50);
    classes[2] = entry;
    // The location asks for item 1 of class 2. No item text can be taken, so the title stands
    // alone, without its trailing blanks.
    EXPECT_EQ(error_box_text(ProgramKind::view, classes, 0x0112, 0, 5).message,
              "Data File: Broken");
}

}  // namespace
}  // namespace qb::db
