#pragma once
// Reading and writing the program's small files (settings, parameter
// buffers, packages, tables): a read never waits on a device or a FIFO, and
// a write never leaves a half-written file behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "app/atomic_file.h"

enum class DataFileStatus {
    Read,        // the whole file is in Bytes
    OpenFailed,  // missing, not a regular file, or not to be opened
    ReadFailed,  // opened, but reading it failed
    TooLong,     // longer than the most bytes asked for
};

struct DataFileContents {
    DataFileStatus Status = DataFileStatus::OpenFailed;
    std::vector<uint8_t> Bytes;
};

// Reads a regular file of at most MostBytes bytes. A FIFO or a device is
// never opened in a way that could wait or act on it.
DataFileContents ReadDataFile(const std::filesystem::path& File, size_t MostBytes);

// Writes Bytes into a new temporary file beside Target (created exclusively
// under a unique name, never through a link), then renames it over Target,
// which keeps its permissions. A link at Target is written through unless
// Link says to replace it. False, with the old file whole and no temporary
// left, when any step fails, and when Target is there but may not be
// written (write-protected).
bool WriteDataFile(const std::filesystem::path& Target, std::span<const uint8_t> Bytes,
                   LinkAtTarget Link = LinkAtTarget::WriteThrough);
