#pragma once
// The menu settings of a model G controller: for each of its 93 menu items
// (numbers 101-126, 201-235, 301-332) the level in which its own display
// offers the item (0-2) and whether it is hidden (0) or shown (1).
//
// Register 0x112A takes (hide << 12) + number, or (2 << 12) + number to
// point at an item; register 0x112B takes (level << 12) + number. Any write
// to either points the controller at the item written, and the two
// registers read back the hide state and the level of the item pointed at.
// Another number or field is refused with the illegal-value exception.
#include "sim/station.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace menu_registers {
constexpr uint16_t Hide = 0x112A;
constexpr uint16_t Level = 0x112B;
constexpr int Items = 93;
}  // namespace menu_registers

struct MenuSettings {
    // By item index: P1 items first, then P2, then P3.
    std::array<uint16_t, menu_registers::Items> Level{};
    std::array<uint16_t, menu_registers::Items> Hide{};
    int Pointed = 0;  // the item index the two registers read
};

// The index of a menu number, if the controller has that item.
std::optional<int> MenuIndexOfNumber(int Number);

// Gives the station menu settings: every item shown, P1 at level 0, P2 at 1,
// P3 at 2.
void AddMenuSettings(Station& station);

// The station's menu settings, to read or change (once the station serves a
// line, under the bus's lock: SimBus::Edit); nothing when it has none.
MenuSettings* MenuSettingsOf(Station& station);
