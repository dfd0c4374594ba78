/*
 * Builds the record file's header and turns each sample into its binary bytes or its CSV text
 * line, with values shown in tenths.
 */
#include "tools/recorder/record_format.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame_helpers.h"

namespace {
constexpr char kErrorRecord[] = "ErrorRecord";
}  // namespace

bool IsCsvFile(const std::filesystem::path& File) { return File.extension() == ".csv"; }

RecordHeader MakeRecordHeader(std::span<const uint8_t, RecDevices> Addresses, int SampleTime) {
    RecordHeader h{};
    for (size_t d = 0; d < RecDevices; ++d) h[d] = Addresses[d];
    // The sample time fills byte RecDevices, and the last header byte stays 0 from the
    // value-initialised array.
    h[RecDevices] = static_cast<uint8_t>(SampleTime);
    return h;
}

std::string ValueText(int Value) {
    // The sign is written apart from the magnitude, so -5 gives "-0.5" rather than a negative
    // tenths digit, and 123 gives "12.3".
    const int magnitude = std::abs(Value);
    return (Value < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string HeaderBytes(const RecordHeader& Header, bool Csv) {
    if (Csv) return BytesToHexLine(Header);
    return std::string(Header.begin(), Header.end());
}

std::string RecordBytes(std::span<const uint8_t, RecordSampleSize> Record, bool Csv, const TimeOfDay& Written) {
    if (Csv) return FormatCsvLine(Record, Written);
    return std::string(Record.begin(), Record.end());
}

std::string FormatCsvLine(std::span<const uint8_t, RecordSampleSize> Record, const TimeOfDay& Written) {
    std::string line;
    for (size_t d = 0; d < RecDevices; ++d) {
        // Words are high byte first and read as signed, so 0xFFFB is -5 and prints "-0.5"; the
        // dropped marker is compared before that cast.
        const auto word = static_cast<uint16_t>(Record[2 * d] << 8 | Record[2 * d + 1]);
        line += word == RecDroppedWord ? std::string(kErrorRecord) : ValueText(static_cast<int16_t>(word));
        line += ',';
    }
    // "hh:mm:ss.zzz" takes 12 characters plus the terminating null, within the 16.
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", Written.Hour, Written.Minute, Written.Second,
                  Written.Milli);
    return line + time + "\r\n";
}
