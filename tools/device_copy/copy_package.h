#pragma once
// The parameter package that the device copy writes into a controller: the
// 263-byte package file, read whole and checked before it is taken.
// Widget-free.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "monitor/buffer_version.h"
#include "monitor/parameter_files.h"

struct CopyPackage {
    // The parameter buffer of the controller the package came from.
    ParameterBytes Buffer{};
    // The low byte of the package's line-format word (bytes 260-261).
    uint8_t CopyLineFormat = 0;
    // The station it came from (byte 262).
    uint8_t CopySourceAddress = 0;
};

struct CopyPackageRead {
    // Taken only from a whole package (263 bytes, its check byte right) of
    // a model C controller, whose station (1-247) and line-format byte (one
    // the protocol change can write) a controller can be reached at.
    std::optional<CopyPackage> Package;
    // Otherwise what the user is told.
    FileRefusal Refusal{};
};

CopyPackageRead ReadCopyPackage(const std::filesystem::path& File);
