#pragma once
// The record files: binary (".rec" and any other name) and comma-separated
// text (exactly ".csv"). Binary: a 12-byte header (ten station addresses,
// the sample time, 0), then 25-byte records (ten words high byte first, the
// hour, minute, second, millisecond low byte, 'Z'). Text: the header as hex
// pairs, then one line per record of ten value fields and the time of day,
// every line ended by CR LF. No widgets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/tools_constants.h"

inline constexpr size_t RecordHeaderSize = 12;
inline constexpr size_t RecordSampleSize = 25;
using RecordHeader = std::array<uint8_t, RecordHeaderSize>;

// The time of day to the millisecond.
struct TimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Milli = 0;
};

// Exactly ".csv" selects the text format; ".CSV" is binary.
bool IsCsvFile(const std::filesystem::path& File);

// Addresses: devices 1-10; SampleTime 0-99 s (0 means 0.5 s).
RecordHeader MakeRecordHeader(std::span<const uint8_t, RecDevices> Addresses, int SampleTime);

// A value in tenths as text: "-" when negative, then |v| div 10, ".", |v| mod 10.
std::string ValueText(int Value);

// The header as the file begins with it: 12 bytes, or the CSV first line.
std::string HeaderBytes(const RecordHeader& Header, bool Csv);
// One record as the file holds it: its 25 bytes, or its CSV line with the
// time at which it is written ("hh:mm:ss.zzz").
std::string RecordBytes(std::span<const uint8_t, RecordSampleSize> Record, bool Csv, const TimeOfDay& Written);
// The CSV line of a record: each device's value field (the dropped marker
// as "ErrorRecord") and ",", then the time, then CR LF.
std::string FormatCsvLine(std::span<const uint8_t, RecordSampleSize> Record, const TimeOfDay& Written);
