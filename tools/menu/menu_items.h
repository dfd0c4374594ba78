#pragma once
// The controller's 93 menu items as the editor shows them: their labels,
// the menu numbers a user may type, where each item stands in the table,
// and the texts of levels and hide states.
//
// The table has a fixed row 0 and column 0; the groups P1, P2 and P3 take
// columns 1-3, 4-6 and 7-9 (name, level, hide), one item a row from row 1.
#include <optional>
#include <string>
#include <string_view>

// The label of item index 0-92.
const char* MenuItemLabel(int Index);

// The typed menu number, when it names an item: at most three characters,
// all digits ("P" is shown before the edit).
std::optional<int> TypedMenuNumber(std::string_view Text);

struct MenuCell {
    int Column, Row;
};
// The level cell of an item; its hide cell is the next column.
MenuCell MenuLevelCell(int Index);

// A cell clicked (column and row from 1): the level column of its group,
// and the item of that row, if the group has one there.
struct MenuClick {
    int EditColumn;
    std::optional<int> Index;
};
MenuClick MenuClickAt(int Column, int Row);

// The captions of the fixed row (columns 1-9).
const char* MenuColumnCaption(int Column);

bool MenuLevelValid(int Level);
bool MenuHideValid(int Hide);
// "Operation", "Regulation", "Initial setting"; "Hide", "Show"; any other
// value as "? " and its number.
std::string MenuLevelText(int Level);
std::string MenuHideText(int Hide);
