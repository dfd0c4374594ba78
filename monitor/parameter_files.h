#pragma once
// The parameter backup file (.par: the 260-byte parameter buffer) and the
// parameter package file (.pac: the buffer, then the line format and the
// station it came from). Widget-free; the monitor's FILE menu and the
// device copy use them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "monitor/buffer_version.h"

enum class ParameterFileFormat { Backup, Package };

inline constexpr size_t ParameterBackupFileSize = 260;
inline constexpr size_t ParameterPackageFileSize = 263;

// The file dialogs' filter of both kinds.
std::string ParameterFileFilter();

// The format a file name's extension names (.par or .pac, in any case);
// nothing for another extension.
std::optional<ParameterFileFormat> ParameterFileFormatOf(const std::filesystem::path& File);

// The package's line-format byte of a settings word: bit 0 set for one
// stop bit, bit 1 set for RTU, bits 2-6 the parity and baud bits as they
// are, bit 7 set for 7 data bits.
uint8_t PackageLineFormat(int32_t ProtocolCode);

// The bytes of a file: the buffer, and for a package the line-format byte,
// a 0 byte and the station address.
std::vector<uint8_t> EncodeParameterFile(ParameterFileFormat Format, const ParameterBytes& Buffer,
                                         uint8_t LineFormat, uint8_t Station);

struct ParameterFileRead {
    enum class Outcome {
        Loaded,
        OpenFailed,  // missing, or not a file to be opened
        ReadFailed,  // opened but not read
        BadContent,  // wrong length for its format, or a wrong check byte
    };
    Outcome Result = Outcome::OpenFailed;
    ParameterBytes Buffer{};
    // A package's last three bytes: line format, 0, station address.
    std::array<uint8_t, 3> PackageTail{};
};

// Reads a file of the format into a buffer of its own; Loaded only when its
// length and check byte hold.
ParameterFileRead ReadParameterFile(const std::filesystem::path& File, ParameterFileFormat Format);

// What the user is told when a read is refused: text and caption.
struct FileRefusal {
    const char* Text;
    const char* Caption;
};
FileRefusal RefusalOf(ParameterFileRead::Outcome Result);
