/*
 * Maps a file's extension to one of the two parameter file formats, builds a file's bytes from the
 * buffer, and reads a file back after checking its length and trailer. The two directions mirror
 * each other. A package is the buffer's bytes followed by the line-format byte from
 * PackageLineFormat, a 0 and the station. Reading copies the buffer's bytes out of the front of
 * the file and a package's last three bytes into PackageTail. RefusalOf turns a failed outcome
 * into the text and caption the menu shows.
 */
#include "monitor/parameter_files.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/data_file.h"
#include "app/message_strings.h"

namespace {
// Settings-word bits the line-format byte is built from.
constexpr int32_t TwoStopBits = 0x01;
constexpr int32_t EightDataBits = 0x02;
constexpr int32_t ParityAndBaud = 0x7C;
constexpr int32_t RtuFraming = 0x80;

std::string LowerExtension(const std::filesystem::path& File) {
    std::string ext = File.extension().string();
    // The char goes through unsigned char because std::tolower on a negative char from a non-ASCII
    // name is undefined.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

size_t SizeOf(ParameterFileFormat Format) {
    return Format == ParameterFileFormat::Package ? ParameterPackageFileSize : ParameterBackupFileSize;
}
}  // namespace

std::string ParameterFileFilter() { return std::string(MsgParFileFilter) + "|" + MsgPacFileFilter; }

std::optional<ParameterFileFormat> ParameterFileFormatOf(const std::filesystem::path& File) {
    const std::string ext = LowerExtension(File);
    if (ext == ".par") return ParameterFileFormat::Backup;
    if (ext == ".pac") return ParameterFileFormat::Package;
    return std::nullopt;
}

uint8_t PackageLineFormat(int32_t ProtocolCode) {
    // Bits 0, 1 and 7 of the byte are rebuilt with their sense inverted for stop bits and data
    // bits, and bits above 7 of the word are dropped. Example: 0x86 masks to 0x04, takes 0x01
    // because bit 0 is clear, takes 0x02 because RTU bit 7 is set, and skips 0x80 because bit 1 is
    // set, giving 0x07.
    uint8_t format = static_cast<uint8_t>(ProtocolCode & ParityAndBaud);
    if ((ProtocolCode & TwoStopBits) == 0) format |= 0x01;
    if (ProtocolCode & RtuFraming) format |= 0x02;
    if ((ProtocolCode & EightDataBits) == 0) format |= 0x80;
    return format;
}

std::vector<uint8_t> EncodeParameterFile(ParameterFileFormat Format, const ParameterBytes& Buffer,
                                         uint8_t LineFormat, uint8_t Station) {
    std::vector<uint8_t> bytes(Buffer.begin(), Buffer.end());
    if (Format == ParameterFileFormat::Package) bytes.insert(bytes.end(), {LineFormat, 0, Station});
    return bytes;
}

ParameterFileRead ReadParameterFile(const std::filesystem::path& File, ParameterFileFormat Format) {
    ParameterFileRead read;
    const size_t size = SizeOf(Format);
    const DataFileContents file = ReadDataFile(File, size);
    switch (file.Status) {
    case DataFileStatus::OpenFailed: read.Result = ParameterFileRead::Outcome::OpenFailed; return read;
    case DataFileStatus::ReadFailed: read.Result = ParameterFileRead::Outcome::ReadFailed; return read;
    // A file longer than its format allows counts as bad content, the same as a short one.
    case DataFileStatus::TooLong: read.Result = ParameterFileRead::Outcome::BadContent; return read;
    case DataFileStatus::Read: break;
    }
    // A Read status alone does not prove the length: a short file is refused here.
    if (file.Bytes.size() != size || !BufferTrailerHolds(file.Bytes)) {
        read.Result = ParameterFileRead::Outcome::BadContent;
        return read;
    }
    std::copy_n(file.Bytes.begin(), read.Buffer.size(), read.Buffer.begin());
    if (Format == ParameterFileFormat::Package)
        std::copy_n(file.Bytes.begin() + ParameterBackupFileSize, read.PackageTail.size(), read.PackageTail.begin());
    read.Result = ParameterFileRead::Outcome::Loaded;
    return read;
}

FileRefusal RefusalOf(ParameterFileRead::Outcome Result) {
    switch (Result) {
    case ParameterFileRead::Outcome::OpenFailed: return {MsgFileOpenError, MsgFileErrorCaption};
    case ParameterFileRead::Outcome::ReadFailed: return {MsgBufferReadError, MsgBufferErrorCaption};
    // BadContent, and any other outcome that reaches this switch, maps to the data error; callers
    // ask for a refusal only after a failed read.
    default: return {MsgFileDataError, MsgFileErrorCaption};
    }
}
