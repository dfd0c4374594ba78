// The menu items as the editor shows them: typed numbers, table cells, texts.
#include "tools/menu/menu_items.h"

#include <gtest/gtest.h>

#include "monitor/menu_transfer.h"

// The accepted numbers are 101 to 126, 201 to 235 and 301 to 332. Each end is accepted and its
// outer neighbour refused. Four digits, no digits, two digits and a leading zero are refused too.
TEST(MenuItems, TypedNumbersNameItemsOfTheThreeGroupsOnly) {
    struct Case {
        const char* text;
        std::optional<int> number;
    } cases[] = {
        {"101", 101}, {"126", 126}, {"201", 201}, {"235", 235}, {"301", 301}, {"332", 332},
        {"100", {}},  {"127", {}},  {"200", {}},  {"236", {}},  {"300", {}},  {"333", {}},
        {"1010", {}}, {"", {}},     {"12", {}},   {"0101", {}},
        // Hex digits pass the character check but are no number.
        {"10A", {}},  {"1a1", {}},  {" 101", {}}, {"-10", {}},
    };
    // The text is quoted in the failure message, so the empty and space-led cases can be read.
    for (const Case& c : cases) EXPECT_EQ(TypedMenuNumber(c.text), c.number) << '"' << c.text << '"';
}

// Indices 0 to 25 are P101 to P126, 26 to 60 are P201 to P235, and 61 to 92 are P301 to P332. The
// level column is 2, 5 or 8 by group, and the row is the number less the group's base. For
// example, index 60 is P235, which is row 35 in column 5.
TEST(MenuItems, EachItemHasItsRowInItsGroupAndAClickThereFindsIt) {
    struct Case {
        int index, number;
        const char* label;
        MenuCell level;
    } cases[] = {
        {0, 101, "PVSV", {2, 1}},  {25, 126, "CT2", {2, 26}},  {26, 201, "AT", {5, 1}},
        {60, 235, "EVT3", {5, 35}}, {61, 301, "INPT", {8, 1}}, {75, 315, "AL1D", {8, 15}},
        {76, 316, "ALA2", {8, 16}}, {92, 332, "PRTY", {8, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(MenuItemNumberOf(c.index), c.number);
        EXPECT_EQ(MenuItemIndexOf(c.number), c.index);
        EXPECT_STREQ(MenuItemLabel(c.index), c.label);
        EXPECT_EQ(MenuLevelCell(c.index).Column, c.level.Column);
        EXPECT_EQ(MenuLevelCell(c.index).Row, c.level.Row);
    }
    // Any column of the item's group finds it, through its level column.
    for (int i = 0; i < MenuItemCount; ++i) {
        const MenuCell cell = MenuLevelCell(i);
        // The column left of the level column and the one right of it make up the group's three
        // columns. For P101 that is columns 1 to 3.
        for (int column = cell.Column - 1; column <= cell.Column + 1; ++column) {
            const MenuClick click = MenuClickAt(column, cell.Row);
            EXPECT_EQ(click.EditColumn, cell.Column);
            EXPECT_EQ(click.Index, i);
        }
    }
    // Rows below a group's last item hold none.
    for (const MenuCell past : {MenuCell{1, 27}, MenuCell{6, 36}, MenuCell{9, 33}, MenuCell{3, 35}}) {
        EXPECT_EQ(MenuClickAt(past.Column, past.Row).Index, std::nullopt) << past.Column << "," << past.Row;
        // The edit column is still the group's level column. (3 - 1) / 3 * 3 + 2 gives 2, column 6
        // gives 5, and column 9 gives 8.
        EXPECT_EQ(MenuClickAt(past.Column, past.Row).EditColumn, (past.Column - 1) / 3 * 3 + 2);
    }
}

TEST(MenuItems, TextsOfLevelsAndHideStatesShowOtherValuesAsTheyAre) {
    EXPECT_EQ(MenuLevelText(0), "Operation");
    EXPECT_EQ(MenuLevelText(1), "Regulation");
    EXPECT_EQ(MenuLevelText(2), "Initial setting");
    // An out-of-range value keeps its number behind "? ", so the table shows what the controller
    // really holds.
    EXPECT_EQ(MenuLevelText(3), "? 3");
    EXPECT_EQ(MenuLevelText(255), "? 255");
    EXPECT_EQ(MenuHideText(0), "Hide");
    EXPECT_EQ(MenuHideText(1), "Show");
    EXPECT_EQ(MenuHideText(2), "? 2");
    EXPECT_STREQ(MenuColumnCaption(1), "P1");
    EXPECT_STREQ(MenuColumnCaption(6), "Hide/Show");
    EXPECT_STREQ(MenuColumnCaption(7), "P3");
}
