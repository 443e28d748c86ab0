/*
 * Checks the tables behind the main menu, its sub-menus and the Database Options screen. Letters
 * and items are separate lists joined by position, so the tests compare them index by index, then
 * check the module, disk, entry mode and option of chosen items. The guard tests feed in field and
 * record counts and collect the letters that are refused or allowed.
 */
#include "main/logic/menu_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace qb::qxmain {
namespace {

TEST(MainMenuTable, LettersLabelsAndPlacesAgree) {
    auto items = main_menu_items();
    // A fatal check, since the comparisons below make no sense if the lists differ in length.
    ASSERT_EQ(items.size(), kMainMenuLetters.size());
    std::string letters;
    for (const MainMenuItem& item : items) {
        letters += item.letter;
        EXPECT_NE(item.label.find(item.letter), std::string_view::npos) << item.label;
    }
    EXPECT_EQ(letters, kMainMenuLetters);
    // Rows of the two columns as the menu routine's row list holds them.
    const int rows[] = {8, 9, 10, 12, 14, 15, 16, 18, 8, 9, 10, 11, 13, 14, 15, 16, 18};
    // The list has 17 rows and starts again at 8 with its ninth entry, the top of the second
    // column. It must grow with kMainMenuItems, or this loop reads past its end.
    for (int i = 0; i < kMainMenuItems; ++i) {
        EXPECT_EQ(items[i].row, rows[i]) << i;
        EXPECT_EQ(items[i].column, i < kMainMenuPerColumn ? 10 : 46) << i;
    }
}

TEST(MainMenuTable, ViewEntryModes) {
    auto items = main_menu_items();
    // Items are picked by position, so reordering the table breaks these checks even when the
    // letters move along with the items.
    EXPECT_EQ(items[0].start.module, "QXVIEW");
    EXPECT_EQ(items[0].start.entry_mode, 3);
    EXPECT_EQ(items[1].start.entry_mode, 4);
    EXPECT_EQ(items[2].start.entry_mode, 1);
    EXPECT_EQ(items[5].start.module, "QXINDEX");
    EXPECT_EQ(items[5].start.disk, 2);
    EXPECT_EQ(items[15].start.module, "QXSETUP");
    EXPECT_EQ(items[15].start.disk, 5);
}

TEST(MainMenuGuards, FieldsAndRecordsDecideWhichItemsAct) {
    struct Case {
        int fields;
        std::uint16_t records;
        const char* refused;  // letters whose guard refuses
        Guard guard;
    };
    // Without fields the record count makes no difference, so the first two cases refuse the same
    // letters. With fields but no records a shorter set is refused. 40000 would be negative as a
    // signed 16-bit number, so the last case shows that it still counts as having records.
    const Case cases[] = {
        {0, 0, "VBEPSIGRMFLUJO", Guard::no_fields},
        {0, 5, "VBEPSIGRMFLUJO", Guard::no_fields},
        {3, 0, "VBPSG", Guard::empty},
        {3, 40000, "", Guard::none},
    };
    for (const Case& c : cases) {
        std::string refused;
        for (int i = 0; i < kMainMenuItems; ++i) {
            Guard g = main_menu_guard(i, c.fields, c.records);
            if (g != Guard::none) {
                // Letters are gathered in menu order, so the refused string of a case must be
                // written in that order too.
                refused += kMainMenuLetters[i];
                EXPECT_EQ(g, c.guard) << i;
            }
        }
        EXPECT_EQ(refused, c.refused) << c.fields << " fields, " << c.records << " records";
    }
}

TEST(SubMenus, LettersMatchItemsAndTheirInitials) {
    for (const SubMenu* menu : {&utilities_menu(), &print_options_menu(), &transfer_data_menu(),
                                &relational_menu(), &global_update_menu()}) {
        ASSERT_EQ(menu->items.size(), menu->letters.size()) << menu->title;
        for (std::size_t i = 0; i < menu->items.size(); ++i) {
            EXPECT_NE(menu->items[i].label.find(menu->letters[i]), std::string_view::npos)
                << menu->items[i].label;
        }
    }
}

TEST(SubMenus, GuardsOfTheirItems) {
    const SubMenu& util = utilities_menu();
    std::string allowed_when_empty;
    for (std::size_t i = 0; i < util.items.size(); ++i) {
        if (sub_menu_guard(util.items[i].check, 3, 0) == Guard::none) {
            allowed_when_empty += util.letters[i];
        }
    }
    EXPECT_EQ(allowed_when_empty, "AB");
    const SubMenuItem& exports = transfer_data_menu().items[0];
    // Missing fields are reported ahead of missing records: 0 and 0 gives no_fields, not empty.
    EXPECT_EQ(sub_menu_guard(exports.check, 0, 0), Guard::no_fields);
    EXPECT_EQ(sub_menu_guard(exports.check, 2, 0), Guard::empty);
    EXPECT_EQ(sub_menu_guard(exports.check, 2, 1), Guard::none);
    EXPECT_EQ(relational_menu().items[0].check, ItemCheck::needs_primary_index);
    EXPECT_EQ(util.items[4].start.module, "QXCALC");
    EXPECT_EQ(util.items[4].start.option, 1);
    // The option is a value of its own and not the item's position: the third item carries 3, the
    // fourth 2.
    EXPECT_EQ(relational_menu().items[2].start.option, 3);
    EXPECT_EQ(relational_menu().items[3].start.option, 2);
}

TEST(DatabaseOptions, LettersAndModules) {
    auto items = database_option_items();
    // run_database_options finds a letter's position in this string and uses it as the index of
    // the item to run, so a shifted letter would start the wrong action.
    ASSERT_EQ(items.size(), kDatabaseOptionLetters.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE(items[i].label.find(kDatabaseOptionLetters[i]), std::string_view::npos);
    }
    EXPECT_EQ(items[3].start.module, "QXCREATE");
    EXPECT_EQ(items[3].start.option, 9);
    EXPECT_EQ(items[6].start.module, "QXCOPY");
    EXPECT_EQ(items[6].start.option, 4);
}

}  // namespace
}  // namespace qb::qxmain
