#pragma once
// Small data files read whole into memory, to be checked before anything
// is taken from them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The bytes of the file, or nothing when it cannot be opened or read, or is
// not a regular file (a FIFO or a device is never opened in a way that
// could wait). A file longer than MostBytes gives its first MostBytes + 1
// bytes: enough to see that its length is wrong.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& File, size_t MostBytes);
