#pragma once
// The firmware image file (".kv"), all numbers high byte first. Header (10
// bytes): record count N, program checksum (the sum of all data bytes mod
// 65536), model (11 ZUR, 12 DOR), version major, the two digits of the
// minor version, keyed flag, one unused byte. Then N records: L, address
// high, address low, L data bytes, a checksum byte that makes the record's
// sum 0 mod 256. A keyed file stores every record byte but L raised by a
// part of the four-digit key the user types. No widgets.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/tools_constants.h"

// What the update sends of a record: L, address, data, checksum.
using FwSlot = std::array<uint8_t, FwSlotSize>;

enum class FirmwareModel : uint8_t { Zur, Dor };

struct FirmwareHeader {
    int RecordCount = 0;
    int ProgramChecksum = 0;
    // Nothing for a model byte other than 11 and 12.
    std::optional<FirmwareModel> Model;
    uint8_t Major = 0;
    uint8_t MinorHigh = 0;
    uint8_t MinorLow = 0;
    bool Keyed = false;
};

// The header of a file; nothing when it is shorter than a header.
std::optional<FirmwareHeader> ReadFirmwareHeader(std::span<const uint8_t> File);

// As the window shows them: "ZUR", "DOR" or "UnKnow"; "V" + major + "." +
// the minor digits as two hex digits; the checksum as two hex pairs.
std::string ModelText(const FirmwareHeader& Header);
std::string VersionText(const FirmwareHeader& Header);
std::string ChecksumText(const FirmwareHeader& Header);

// A loaded file, ready to be sent.
struct FirmwareImage {
    std::vector<FwSlot> FwRecords;
    int FwProgramChecksum = 0;
    FirmwareModel FwModelV = FirmwareModel::Zur;
    int FwRecordCount() const { return static_cast<int>(FwRecords.size()); }
};

struct FirmwareLoad {
    enum class Outcome { Ready, ContentError, ChecksumError };
    Outcome Result = Outcome::ContentError;
    // Whole only when Ready.
    FirmwareImage Image;
};

// The records of File with the key removed (0 for a plain file: the
// records r < N div 2 lose FileKey div 100 per byte, the others FileKey
// mod 100). A content error: a model other than 11 or 12, no record or
// more than the table holds, a record of more data bytes than a slot
// holds, one that runs past the end of the file, or one whose sum is not
// 0. A checksum error: the data bytes do not add up to the program
// checksum.
FirmwareLoad LoadFirmwareRecords(std::span<const uint8_t> File, const FirmwareHeader& Header, int FileKey);

// The bytes of a firmware file, as far as a file that fits the record
// table can reach.
struct FirmwareBytes {
    enum class Outcome { Read, OpenError, ReadError };
    Outcome Result = Outcome::OpenError;
    std::vector<uint8_t> Bytes;
};
FirmwareBytes ReadFirmwareBytes(const std::filesystem::path& Path);
