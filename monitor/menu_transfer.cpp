/*
 * Runs the menu level/hide transfers as a state machine kept in MonitorState flags. NextMenuStep
 * picks the request to send from the transfer and step-done flags, and MenuEchoed, MenuRead and
 * MenuStepFailed advance those flags as answers arrive. A read-all or write-all walks the item
 * index through every item and reports progress and its end through the hooks. A single load reads
 * one item and reports it through its own hooks.
 */
#include "monitor/menu_transfer.h"

namespace {
// The three groups of items: the first index and the first number of each.
struct MenuGroup {
    int FirstIndex, FirstNumber;
};
constexpr MenuGroup MenuGroups[] = {{0, 101}, {26, 201}, {61, 301}};
constexpr int LevelShift = 12;

// The field goes from bit 12 up, above the item number: field 2 with item 205 gives 0x2000 | 0xCD
// = 0x20CD.
uint16_t Word(int Field, int Item) { return static_cast<uint16_t>(Field << LevelShift | Item); }

// Item Done of a read-all or write-all is complete.
void ItemDone(MonitorState& S, const MonitorHooks& Hooks, int Done, bool& Request, bool ReadAll) {
    // Progress is Done * 10 / 9 in integer division, so 45 items give 50.
    CallHook(Hooks.MenuProgress, Done * 10 / 9);
    if (Done >= MenuItemCount) {
        Request = false;
        CallHook(Hooks.MenuTransferEnded, ReadAll);
        return;
    }
    S.MenuItemNumber = MenuItemNumberOf(Done);
}

void ClearItemSteps(MonitorState& S) { S.MenuSelectDone = S.MenuLevelDone = S.MenuHideDone = S.MenuStepSent = false; }
}  // namespace

bool IsMenuStep(RequestKind Kind) {
    return Kind == RequestKind::MenuSelect || Kind == RequestKind::MenuLevel || Kind == RequestKind::MenuHide ||
           Kind == RequestKind::MenuWrite;
}

std::optional<MenuRequest> NextMenuStep(MonitorState& S) {
    // A load or read-all takes priority over a write-all. MenuStepSent holds back the next read
    // step until its answer or a failure clears the flag.
    if ((S.MenuLoadRequest || S.MenuReadAllRequest) && !S.MenuStepSent) {
        S.MenuStepSent = true;
        if (!S.MenuSelectDone)
            return MenuRequest{RequestKind::MenuSelect, FnWrite, MenuHideRegister,
                               static_cast<uint16_t>(S.MenuItemNumber | MenuSelectFlag)};
        if (!S.MenuLevelDone) return MenuRequest{RequestKind::MenuLevel, FnRead, MenuLevelRegister, 1};
        return MenuRequest{RequestKind::MenuHide, FnRead, MenuHideRegister, 1};
    }
    // Write-all steps are not marked sent. For each item the hide word goes first; the level word
    // follows once that echo has set MenuLevelPhase.
    if (S.MenuWriteAllRequest && S.MenuWriteIndex < MenuItemCount) {
        const int i = S.MenuWriteIndex;
        if (S.MenuLevelPhase)
            return MenuRequest{RequestKind::MenuWrite, FnWrite, MenuLevelRegister,
                               Word(S.MenuLevelTable[i], S.MenuItemNumber)};
        return MenuRequest{RequestKind::MenuWrite, FnWrite, MenuHideRegister, Word(S.MenuHideTable[i], S.MenuItemNumber)};
    }
    return std::nullopt;
}

void MenuEchoed(MonitorState& S, const MonitorHooks& Hooks, RequestKind Kind) {
    // A selection echo clears the sent flag so that the level read can go out next.
    if (Kind == RequestKind::MenuSelect) {
        S.MenuSelectDone = true;
        S.MenuStepSent = false;
        return;
    }
    // Write-all: the hide word's echo, then the level word's ends the item.
    if (!S.MenuLevelPhase) {
        S.MenuLevelPhase = true;
        return;
    }
    S.MenuLevelPhase = false;
    ItemDone(S, Hooks, ++S.MenuWriteIndex, S.MenuWriteAllRequest, false);
}

void MenuRead(MonitorState& S, const MonitorHooks& Hooks, RequestKind Kind, uint8_t Value) {
    if (Kind == RequestKind::MenuLevel) {
        if (S.MenuReadAllRequest)
            S.MenuLevelTable[S.MenuReadIndex] = Value;
        else
            CallHook(Hooks.MenuLevelLoaded, Value);
        S.MenuLevelDone = true;
        S.MenuStepSent = false;
        return;
    }
    // The hide read ends a read-all item. Clearing the step flags makes the next item start again
    // with its selection write.
    if (S.MenuReadAllRequest) {
        const int i = S.MenuReadIndex;
        S.MenuHideTable[i] = Value;
        CallHook(Hooks.ShowMenuRow, i);
        ClearItemSteps(S);
        ItemDone(S, Hooks, ++S.MenuReadIndex, S.MenuReadAllRequest, true);
        return;
    }
    // A single load reports the hide byte and ends; its level byte was already reported when it
    // was read.
    CallHook(Hooks.MenuHideLoaded, Value);
    S.MenuLoadRequest = false;
    ClearItemSteps(S);
}

void MenuStepFailed(MonitorState& S) { S.MenuStepSent = false; }

void MenuSingleWriteSent(MonitorState& S, int Register) {
    if (Register == MenuHideRegister || Register == MenuLevelRegister) S.MenuSelectDone = false;
}

int MenuItemNumberOf(int Index) {
    int number = 0;
    // The last group whose first index is not above Index wins. Index 30 falls in the second group
    // and gives 201 + 30 - 26 = 205, and a negative index gives 0.
    for (const MenuGroup& g : MenuGroups)
        if (Index >= g.FirstIndex) number = g.FirstNumber + Index - g.FirstIndex;
    return number;
}

std::optional<int> MenuItemIndexOf(int Number) {
    // Searches every item in turn; a number outside all three groups, such as 127, gives no index.
    for (int i = 0; i < MenuItemCount; ++i)
        if (MenuItemNumberOf(i) == Number) return i;
    return std::nullopt;
}
