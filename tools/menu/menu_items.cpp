/*
 * Maps between the 93 menu items and the editor's table: a label for each item index, three groups
 * that place items in triples of columns, and the texts of levels and hide states. It also turns a
 * typed menu number into a checked item number. MenuLevelCell goes from an item index to its cell,
 * and MenuClickAt goes from a cell back to the index. Both rely on Groups being contiguous and in
 * index order.
 */
#include "tools/menu/menu_items.h"

#include <array>
#include <charconv>

#include "app/number_text.h"
#include "monitor/menu_transfer.h"
#include "monitor/monitor_constants.h"
#include "tools/tools_constants.h"

namespace {
// In menu-number order: 101-126, 201-235, 301-332. The window's own list
// repeats "ALA3", "AL3O", "AL3D" for 316-318; they are the second alarm's.
constexpr std::array<const char*, MenuItemCount> Labels{
    "PVSV", "R-S",  "PTRN", "STEP", "SP",   "LOCK", "AL1H", "AL1L", "AL2H", "AL2L", "AL3H", "AL3L", "A1HP",
    "A1LP", "A2HP", "A2LP", "A3HP", "A3LP", "OUT1", "OUT2", "O1MA", "O1MI", "O2MA", "O2MI", "CT1",  "CT2",

    "AT",   "ST",   "PID",  "SVx",  "Px",   "Ix",   "Dx",   "Iofx", "PDOF", "FZ-R", "FZDB", "O1-S", "O2-S",
    "O1-H/C", "O2-H/C", "COEF", "DEAD", "PV-F", "PV-R", "PVOF", "PVGA", "SVSL", "A1MA", "A1MI", "A2MA", "A2MI",
    "RTMA", "RTMI", "RM-G", "RM-F", "RM-L", "RM-H", "EVT1", "EVT2", "EVT3",

    "INPT", "TPUN", "TP-H", "TP-L", "CTRL", "CTRS", "WTSV", "W-TM", "SLOP", "PATN", "TUNE", "S-HC", "ALA1",
    "AL1O", "AL1D", "ALA2", "AL2O", "AL2D", "ALA3", "AL3O", "AL3D", "PVC",  "OTIN", "RMTP", "EXEC", "COSH",
    "C-SL", "C-NO", "BPS",  "LEN",  "STOP", "PRTY",
};

// Each group: its first item, its item count, its name column.
struct Group {
    int FirstIndex, Items, NameColumn;
};
// 26 + 35 + 32 = 93 items; each FirstIndex is the sum of the counts before it (26, then 26 + 35 =
// 61).
constexpr Group Groups[] = {{0, 26, 1}, {26, 35, 4}, {61, 32, 7}};
constexpr int GroupColumns = 3;

constexpr const char* ColumnCaptions[] = {"P1", "Level", "Hide/Show", "P2", "Level", "Hide/Show",
                                          "P3", "Level", "Hide/Show"};
constexpr const char* LevelTexts[] = {"Operation", "Regulation", "Initial setting"};
constexpr const char* HideTexts[] = {"Hide", "Show"};
constexpr int TypedDigits = 3;

const Group& GroupOf(int Index) {
    for (const Group& g : Groups)
        if (Index < g.FirstIndex + g.Items) return g;
    // An index past the last group falls back to the last group; a negative index already matches
    // the first.
    return Groups[std::size(Groups) - 1];
}

template <size_t N>
std::string TextOf(const char* const (&Texts)[N], int Value) {
    if (Value >= 0 && Value < static_cast<int>(N)) return Texts[Value];
    // For example, level 5 shows as MsgMenuUnknownValue followed by "5".
    return MsgMenuUnknownValue + std::to_string(Value);
}
}  // namespace

const char* MenuItemLabel(int Index) { return Index >= 0 && Index < MenuItemCount ? Labels[Index] : ""; }

std::optional<int> TypedMenuNumber(std::string_view Text) {
    const std::string padded = PadHex(Text, TypedDigits);
    // More than three characters cannot name an item.
    if (padded.empty() || padded.size() > TypedDigits) return std::nullopt;
    // Hex letters pass the check above but name no item.
    int number = 0;
    const auto [end, error] = std::from_chars(padded.data(), padded.data() + padded.size(), number);
    // For example, "1A" stops at 'A', so end falls short of the text's end.
    if (error != std::errc() || end != padded.data() + padded.size()) return std::nullopt;
    if (!MenuItemIndexOf(number)) return std::nullopt;
    return number;
}

MenuCell MenuLevelCell(int Index) {
    const Group& g = GroupOf(Index);
    // For example, index 30 falls in P2 (first index 26, name column 4), giving column 5, row 30 -
    // 26 + 1 = 5.
    return {g.NameColumn + 1, Index - g.FirstIndex + 1};
}

MenuClick MenuClickAt(int Column, int Row) {
    // Column 5 gives (5 - 1) / 3 = 1, which is P2; columns past 9 are held to P3.
    const Group& g = Groups[std::min<int>((Column - 1) / GroupColumns, std::size(Groups) - 1)];
    MenuClick click{g.NameColumn + 1, std::nullopt};
    // A row beyond the group's items, such as row 30 in P1, gives no index.
    if (Row >= 1 && Row <= g.Items) click.Index = g.FirstIndex + Row - 1;
    return click;
}

const char* MenuColumnCaption(int Column) {
    return Column >= 1 && Column <= static_cast<int>(std::size(ColumnCaptions)) ? ColumnCaptions[Column - 1] : "";
}

bool MenuLevelValid(int Level) { return Level >= 0 && Level < MenuLevels; }
bool MenuHideValid(int Hide) { return Hide >= 0 && Hide < MenuHideStates; }

std::string MenuLevelText(int Level) { return TextOf(LevelTexts, Level); }
std::string MenuHideText(int Hide) { return TextOf(HideTexts, Hide); }
