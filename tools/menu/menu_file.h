#pragma once
// The menu setting file (*.m$s), 190 bytes: for each item the low byte of
// its level, then of its hide state, then the data files' trailer.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "monitor/monitor_constants.h"
#include "tools/tools_constants.h"

using MenuTable = std::array<int, MenuItemCount>;

struct MenuTables {
    MenuTable Level{};
    MenuTable Hide{};
};

std::array<uint8_t, MenuFileSize> BuildMenuFile(const MenuTable& Level, const MenuTable& Hide);

// The tables of a file that is exactly 190 bytes, ends with the trailer and
// holds only levels 0-2 and hide states 0-1; nothing for any other.
std::optional<MenuTables> ParseMenuFile(std::span<const uint8_t> Bytes);

// The first item whose level or hide state the controller cannot take.
std::optional<int> FirstOutOfRange(const MenuTable& Level, const MenuTable& Hide);
