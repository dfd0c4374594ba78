/*
 * Reads record files, binary or CSV, into a replay cache. OpenRecordFile checks the file and
 * counts its records, taking the header when one is found. LoadRecords then fills the window First
 * .. First + Count through LoadCsv or LoadBinary. CSV parsing holds to the writer's shape: one
 * decimal digit per value, the time exactly "hh:mm:ss.mmm", and an unfinished last line dropped. A
 * failed load leaves the caller's cache as it was.
 */
#include "tools/recorder/record_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr char kErrorRecord[] = "ErrorRecord";
// Ten values and the time.
constexpr size_t kLeastFields = RecDevices + 1;

bool RegularFile(const std::filesystem::path& Path, off_t* Size = nullptr) {
    struct stat st {};
    // stat follows links and refuses directories, devices and pipes; Size gets the byte length
    // used to count binary records.
    if (::stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (Size) *Size = st.st_size;
    return true;
}

// Every separator splits and empty parts are kept: "a,,b" gives three parts, and an empty text
// gives one empty part.
std::vector<std::string_view> Split(std::string_view Text, char At) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t cut = Text.find(At);
        parts.push_back(Text.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        Text.remove_prefix(cut + 1);
    }
}

std::optional<int> Number(std::string_view Text, int Base = 10) {
    int value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value, Base);
    // The whole text must be consumed, so "12x" or an empty text is no number; from_chars accepts
    // a leading '-', so callers check the digits first.
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
    return value;
}

// Text is digits only: decimal, or hex.
bool AllDigits(std::string_view Text, bool Hex = false) {
    return std::all_of(Text.begin(), Text.end(), [Hex](char c) {
        const auto u = static_cast<unsigned char>(c);
        return Hex ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
    });
}

std::optional<RecordHeader> CsvHeader(std::string_view Line) {
    const auto fields = Split(Line, ',');
    // A first line with another field count gives an all-zero header rather than failure;
    // OpenRecordFile then counts the fields again and leaves Header unset, so the file reads as
    // headerless.
    if (fields.size() != RecordHeaderSize) return RecordHeader{};
    RecordHeader header{};
    for (size_t i = 0; i < RecordHeaderSize; ++i) {
        // A byte as a pair of hex digits, without a sign.
        if (fields[i].size() != 2 || !AllDigits(fields[i], true)) return std::nullopt;
        // The digit check above guarantees this parse succeeds, so the dereference holds.
        header[i] = static_cast<uint8_t>(*Number(fields[i], 16));
    }
    return header;
}

// A value as the writer writes it, within what a record holds: "12.3" is
// 123 and "-0.5" is -5, the digits either side of the one decimal joined.
std::optional<int> CsvValue(std::string_view Field) {
    // The dropped marker passes through as RecDroppedWord, the same value the binary reader keeps.
    if (Field == kErrorRecord) return RecDroppedWord;
    const bool negative = Field.starts_with('-');
    if (negative) Field.remove_prefix(1);
    const auto parts = Split(Field, '.');
    if (parts.size() != 2 || parts[0].empty() || parts[1].size() != 1 || !AllDigits(parts[0]) || !AllDigits(parts[1]))
        return std::nullopt;
    // The range is checked after the digits are joined, so "3276.8" (32768) is refused, and an
    // integer part too long for int makes Number fail.
    const auto tenths = Number(std::string(parts[0]) + std::string(parts[1]));
    if (!tenths) return std::nullopt;
    const int value = negative ? -*tenths : *tenths;
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return value;
}

// The time as the writer writes it, "hh:mm:ss.mmm": a time cut short is no
// time.
std::optional<SampleTime4> CsvTime(std::string_view Field) {
    const auto hms = Split(Field, ':');
    if (hms.size() != 3) return std::nullopt;
    const auto secMs = Split(hms[2], '.');
    if (secMs.size() != 2) return std::nullopt;
    const auto digits = [](std::string_view Part, size_t Count) { return Part.size() == Count && AllDigits(Part); };
    if (!digits(hms[0], 2) || !digits(hms[1], 2) || !digits(secMs[0], 2) || !digits(secMs[1], 3))
        return std::nullopt;
    const auto h = Number(hms[0]), m = Number(hms[1]), s = Number(secMs[0]), ms = Number(secMs[1]);
    if (!h || !m || !s || !ms || *h > 23 || *m > 59 || *s > 59 || *ms > 999 || *h < 0 || *m < 0 || *s < 0 || *ms < 0)
        return std::nullopt;
    // Only the millisecond's low byte is kept, as the binary record holds it: 789 is stored as 21.
    return SampleTime4{static_cast<uint8_t>(*h), static_cast<uint8_t>(*m), static_cast<uint8_t>(*s),
                       static_cast<uint8_t>(*ms & 0xFF)};
}

struct CsvRecord {
    std::array<int, RecDevices> Values{};
    SampleTime4 Time{};
};

// One record line: ten values and the time.
std::optional<CsvRecord> ReadCsvRecord(std::string_view Line) {
    const auto fields = Split(Line, ',');
    // Fields after the time are ignored; the writer's comma after each value makes exactly eleven
    // fields.
    if (fields.size() < kLeastFields) return std::nullopt;
    CsvRecord record;
    for (size_t d = 0; d < RecDevices; ++d) {
        const auto value = CsvValue(fields[d]);
        if (!value) return std::nullopt;
        record.Values[d] = *value;
    }
    const auto time = CsvTime(fields[RecDevices]);
    if (!time) return std::nullopt;
    record.Time = *time;
    return record;
}

// The lines of a record text file, without their CR LF. A last record line
// that has no line end and does not read is one the writer did not finish
// (the power went in the middle of it): it is left out, and what came
// before it stays readable.
std::optional<std::vector<std::string>> Lines(const std::filesystem::path& Path) {
    if (!RegularFile(Path)) return std::nullopt;
    std::ifstream in(Path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    bool unfinished = false;
    for (std::string line; std::getline(in, line);) {
        // getline sets eof only when the line had no newline, so this records whether the last
        // line read was unterminated.
        unfinished = in.eof();
        // CR LF endings leave the CR on the line after getline, so it is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad()) return std::nullopt;
    // Only a trailing record line that fails to parse is dropped; the size check means the header
    // line alone is never dropped.
    if (unfinished && lines.size() > 1 && !ReadCsvRecord(lines.back())) lines.pop_back();
    return lines;
}

bool LoadCsv(const RecordFileInfo& File, int First, int Count, ReplayCache& Into) {
    const auto lines = Lines(File.Path);
    if (!lines) return false;
    for (int i = 0; i < Count && First + i + 1 < static_cast<int>(lines->size()); ++i) {
        const auto record = ReadCsvRecord((*lines)[static_cast<size_t>(First + i + 1)]);
        // A single bad line fails the whole load.
        if (!record) return false;
        for (size_t d = 0; d < RecDevices; ++d) Into.Values[d][static_cast<size_t>(i)] = record->Values[d];
        Into.Times[static_cast<size_t>(i)] = record->Time;
        Into.RecCacheEnd = First + i + 1;
    }
    return true;
}

bool LoadBinary(const RecordFileInfo& File, int First, int Count, ReplayCache& Into) {
    if (!RegularFile(File.Path)) return false;
    const int fd = ::open(File.Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::string bytes(static_cast<size_t>(Count) * RecordSampleSize, '\0');
    size_t got = 0;
    // Records start after the 12-byte header, so First 3 begins at byte 12 + 3 * 25 = 87.
    const off_t at = static_cast<off_t>(RecordHeaderSize + static_cast<size_t>(First) * RecordSampleSize);
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, at + static_cast<off_t>(got));
        // Interrupted reads are retried; a zero read means end of file, so a window past the end
        // yields fewer records.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A partial last record is left out by the integer division.
    const size_t records = got / RecordSampleSize;
    for (size_t i = 0; i < records; ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(bytes.data() + i * RecordSampleSize);
        for (size_t d = 0; d < RecDevices; ++d) {
            const auto word = static_cast<uint16_t>(r[2 * d] << 8 | r[2 * d + 1]);
            // The dropped marker stays as its unsigned value instead of the negative number a
            // signed cast would give.
            Into.Values[d][i] = word == RecDroppedWord ? RecDroppedWord : static_cast<int16_t>(word);
        }
        // Bytes 20-23 hold the hour, minute, second and millisecond low byte; the closing byte is
        // not checked.
        Into.Times[i] = {r[20], r[21], r[22], r[23]};
    }
    Into.RecCacheEnd = First + static_cast<int>(records);
    return true;
}
}  // namespace

std::optional<RecordFileInfo> OpenRecordFile(const std::filesystem::path& Path) {
    RecordFileInfo info{Path, IsCsvFile(Path), 0, std::nullopt};
    if (info.Csv) {
        const auto lines = Lines(Path);
        // An empty CSV file, without even a header line, does not open.
        if (!lines || lines->empty()) return std::nullopt;
        const auto header = CsvHeader(lines->front());
        if (!header) return std::nullopt;
        if (Split(lines->front(), ',').size() == RecordHeaderSize) info.Header = header;
        // Total excludes the header line.
        info.Total = static_cast<int>(lines->size()) - 1;
        return info;
    }
    off_t size = 0;
    if (!RegularFile(Path, &size) || size < static_cast<off_t>(RecordHeaderSize)) return std::nullopt;
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    RecordHeader header{};
    const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (n != static_cast<ssize_t>(header.size())) return std::nullopt;
    info.Header = header;
    // A partial trailing record is not counted, so a size of 112 gives (112 - 12) / 25 = 4.
    info.Total = static_cast<int>((static_cast<size_t>(size) - RecordHeaderSize) / RecordSampleSize);
    return info;
}

bool LoadRecords(const RecordFileInfo& File, int First, int Count, ReplayCache& Cache) {
    // A Count beyond the cache capacity is refused before anything is read.
    if (First < 0 || Count < 0 || Count > ReplayCache::Capacity) return false;
    // Records are loaded into a fresh cache that is copied over only on success, so a failure
    // leaves Cache unchanged.
    auto into = std::make_unique<ReplayCache>();
    into->RecCacheStart = into->RecCacheEnd = First;
    if (!(File.Csv ? LoadCsv(File, First, Count, *into) : LoadBinary(File, First, Count, *into))) return false;
    Cache = *into;
    return true;
}
