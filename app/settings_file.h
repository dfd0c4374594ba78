#pragma once
// The settings file "RAVIR.$$$": the settings word as one decimal number,
// nothing else, in the working directory.
#include <cstdint>
#include <filesystem>
#include <optional>

inline constexpr char SettingsFileName[] = "RAVIR.$$$";

// The word of the file in Dir, or nothing when there is no usable one: the
// file is missing or unreadable, is not a regular file (a FIFO or a device
// is never opened in a way that could wait), or its text is not wholly one
// number from 0 up (blanks around it allowed). Every word is kept as it is:
// a port that is not present or a line format that cannot be shown is the
// settings window's business.
std::optional<int32_t> ReadSettingsFile(const std::filesystem::path& Dir);

// Writes the word as its decimal digits, no line end: into a new temporary
// file beside the target (created exclusively under a unique name, never
// through a link), then renamed over it. False, with the old file whole and
// no temporary left, when any step fails, and when the file is there but
// may not be written (write-protected).
bool WriteSettingsFile(const std::filesystem::path& Dir, int32_t Code);
