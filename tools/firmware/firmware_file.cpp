/*
 * Turns a firmware file into a sendable image in three stages, which the window calls in order.
 * ReadFirmwareBytes reads no further than the largest file the record table can hold.
 * ReadFirmwareHeader decodes the fixed header. LoadFirmwareRecords walks the records, removes the
 * key, checks each record's sum and then the overall data checksum. The text helpers only format
 * header fields for display, and no call keeps state for a later one.
 */
#include "tools/firmware/firmware_file.h"

#include <fstream>
#include <system_error>

#include "app/frame_helpers.h"
#include "app/message_strings.h"

namespace {
// Header offsets.
constexpr size_t CountAt = 0;
constexpr size_t ChecksumAt = 2;
constexpr size_t ModelAt = 4;
constexpr size_t MajorAt = 5;
constexpr size_t MinorHighAt = 6;
constexpr size_t MinorLowAt = 7;
constexpr size_t KeyedAt = 8;
// A record: L, two address bytes, the data, the checksum.
constexpr size_t RecordOverhead = 4;
constexpr size_t DataAt = 3;
// The most a file that fits the table can hold.
constexpr size_t MostUsefulBytes = FwHeaderSize + static_cast<size_t>(FwMaxRecords) * FwSlotSize;

// Reads a 16-bit value high byte first; the caller must make sure At + 1 is in range. For example,
// bytes 0x01 0x2C give 300.
int WordAt(std::span<const uint8_t> Bytes, size_t At) { return Bytes[At] << 8 | Bytes[At + 1]; }
}  // namespace

std::optional<FirmwareHeader> ReadFirmwareHeader(std::span<const uint8_t> File) {
    if (File.size() < static_cast<size_t>(FwHeaderSize)) return std::nullopt;
    FirmwareHeader h;
    h.RecordCount = WordAt(File, CountAt);
    h.ProgramChecksum = WordAt(File, ChecksumAt);
    // Model stays empty when the byte matches neither constant, and LoadFirmwareRecords then
    // refuses the file as a content error.
    if (File[ModelAt] == FwModelZur) h.Model = FirmwareModel::Zur;
    if (File[ModelAt] == FwModelDor) h.Model = FirmwareModel::Dor;
    h.Major = File[MajorAt];
    h.MinorHigh = File[MinorHighAt];
    h.MinorLow = File[MinorLowAt];
    h.Keyed = File[KeyedAt] != 0;
    return h;
}

std::string ModelText(const FirmwareHeader& Header) {
    if (!Header.Model) return MsgUnknow;
    return *Header.Model == FirmwareModel::Dor ? "DOR" : "ZUR";
}

std::string VersionText(const FirmwareHeader& Header) {
    // The two minor digits are packed into one byte: major 2 with digits 1 and 5 gives 0x15, shown
    // as "V2.15".
    return "V" + std::to_string(Header.Major) + "." +
           ByteToHex(static_cast<uint8_t>(Header.MinorHigh * 16 + Header.MinorLow));
}

std::string ChecksumText(const FirmwareHeader& Header) {
    return ByteToHex(static_cast<uint8_t>(Header.ProgramChecksum >> 8)) + " " +
           ByteToHex(static_cast<uint8_t>(Header.ProgramChecksum & 0xFF));
}

FirmwareLoad LoadFirmwareRecords(std::span<const uint8_t> File, const FirmwareHeader& Header, int FileKey) {
    FirmwareLoad load;
    const int n = Header.RecordCount;
    // Every early return in this function leaves Result at its default ContentError, with an empty
    // Image.
    if (!Header.Model || n == 0 || n > FwMaxRecords) return load;
    FirmwareImage image;
    image.FwModelV = *Header.Model;
    image.FwProgramChecksum = Header.ProgramChecksum;
    image.FwRecords.resize(static_cast<size_t>(n));
    unsigned dataSum = 0;
    size_t at = FwHeaderSize;
    for (int r = 0; r < n; ++r) {
        // A record that would start past the end means the file holds fewer records than its count
        // claims.
        if (at >= File.size()) return load;
        const size_t length = File[at];
        const size_t size = length + RecordOverhead;
        if (length > static_cast<size_t>(FwMaxDataBytes) || at + size > File.size()) return load;
        // The first n / 2 records lose FileKey / 100 per byte and the rest lose FileKey % 100.
        // With key 1234 and n = 5, records 0 and 1 lose 12 per byte and records 2 to 4 lose 34. A
        // plain file passes 0, so its bytes are unchanged.
        const auto key = static_cast<uint8_t>(r < n / 2 ? FileKey / 100 : FileKey % 100);
        FwSlot& slot = image.FwRecords[static_cast<size_t>(r)];
        // The length byte is stored without the key, so it is copied as it is and starts the
        // running sum.
        slot[0] = File[at];
        uint8_t sum = slot[0];
        for (size_t i = 1; i < size; ++i) {
            slot[i] = static_cast<uint8_t>(File[at + i] - key);
            sum = static_cast<uint8_t>(sum + slot[i]);
        }
        // The record's stored checksum byte makes the decoded bytes add up to 0 mod 256; any other
        // total is a content error.
        if (sum != 0) return load;
        // Only the data bytes count toward the program checksum; the length, address and checksum
        // bytes do not. The total is compared mod 65536 below.
        for (size_t i = DataAt; i < DataAt + length; ++i) dataSum += slot[i];
        at += size;
    }
    load.Result = (dataSum & 0xFFFF) == static_cast<unsigned>(Header.ProgramChecksum)
                      ? FirmwareLoad::Outcome::Ready
                      : FirmwareLoad::Outcome::ChecksumError;
    // The image is moved out only on success, so a checksum error returns with an empty Image.
    if (load.Result == FirmwareLoad::Outcome::Ready) load.Image = std::move(image);
    return load;
}

FirmwareBytes ReadFirmwareBytes(const std::filesystem::path& Path) {
    FirmwareBytes out;
    std::error_code error;
    // Only a regular file has a size: nothing else is opened.
    const auto size = std::filesystem::file_size(Path, error);
    if (error) return out;
    std::ifstream in(Path, std::ios::binary);
    if (!in) return out;
    // Bytes past MostUsefulBytes are never read. A longer file is cut short rather than refused,
    // and a record that would run past the cut then fails as content.
    out.Bytes.resize(static_cast<size_t>(std::min<std::uintmax_t>(size, MostUsefulBytes)));
    in.read(reinterpret_cast<char*>(out.Bytes.data()), static_cast<std::streamsize>(out.Bytes.size()));
    // A short read clears the buffer and reports ReadError; the returns above leave the default
    // OpenError.
    if (in.gcount() != static_cast<std::streamsize>(out.Bytes.size())) {
        out.Bytes.clear();
        out.Result = FirmwareBytes::Outcome::ReadError;
        return out;
    }
    out.Result = FirmwareBytes::Outcome::Read;
    return out;
}
