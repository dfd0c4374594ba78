#pragma once
// The settings file "RAVIR.$$$": the settings word as one decimal number,
// nothing else, in the working directory.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/link_state.h"

inline constexpr char SettingsFileName[] = "RAVIR.$$$";

// The word of the file in Dir, or nothing when the file is missing,
// unreadable, not a number, or names a line format or a port that cannot
// be used (baud index above 4, parity above 2, a port not present).
std::optional<int32_t> ReadSettingsFile(const std::filesystem::path& Dir,
                                        const std::array<uint8_t, MaxComPort + 1>& ComPresent);

// Writes the word as its decimal digits, no line end, through a temporary
// file renamed over the old one: false when that fails, the old file whole.
bool WriteSettingsFile(const std::filesystem::path& Dir, int32_t Code);

// The default word: the first port present (13 when there is none), 9600
// baud, 7 data bits, even parity, 1 stop bit, ASCII.
int32_t DefaultProtocolCode(const std::array<uint8_t, MaxComPort + 1>& ComPresent);
