/*
 * Holds a dispatch log in a fixed-size ring buffer: each entry is a 14-byte record followed by its
 * extra bytes, and the oldest entries are evicted to make room. InitDispatchLogging allocates the
 * buffer, Start and Stop toggle recording, Clear empties it and Abort frees it. Dump and Append
 * drain the ring entry by entry through TakeRecord and TakeBytes into a text file with a header,
 * then free the log, so recording needs another init.
 */
#include "serial/dispatch_log.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "serial/dump_file.h"
#include "serial/messages.h"

namespace {
// Field layout: byte 0 is the type, byte 1 the subtype, bytes 2 to 5 the time, bytes 6 to 9 the
// data and bytes 10 to 13 the extra length. Each field is copied in native byte order.
constexpr size_t kRecordSize = 14;  // type, subtype, time, data, extra length
// The type and subtype names are looked up as these message numbers plus the code.
constexpr int16_t kTypeNames = 15001;
constexpr int16_t kSubTypeNames = 15100;
constexpr int16_t kColumnTitles = 15501;
constexpr int16_t kColumnRules = 15502;
constexpr int16_t kTelnetOptionNames = 15700;
constexpr uint32_t kLastTelnetOption = 42;
constexpr size_t kHeaderTextMax = 80;
constexpr int kExtraIndent = 44;
constexpr int kExtraLastColumn = 77;

// Indexed by an entry's first extra byte; an index past the end prints no name.
const char* const kStatusTypeNames[] = {
    "(Not active)",         "(Modem status)",       "(Line status)",
    "(Output buffer free)", "(Output buffer used)", "(Output sent)",
};

std::string Message(int code) { return MessageNumberToString(static_cast<int16_t>(code)); }

// Seconds with milliseconds, at least four digits before the point.
std::string TimeText(uint32_t Time) {
    char digits[16];
    // Time is in milliseconds. For example, 1234 gives "0001234" and then "0001.234", while
    // 12345678 gives "12345.678".
    std::snprintf(digits, sizeof digits, "%07u", static_cast<unsigned>(Time));
    std::string text = digits;
    text.insert(text.size() - 3, 1, '.');
    return text;
}

void WriteHeader(TDumpFile& File, const TDispatchLogHeader& Header, const std::string& DeviceName) {
    // The operating system and date lines are cut to 80 characters.
    const std::string lines[] = {
        "tccomm serial dispatch log",
        "Compiler : " + Header.Compiler,
        "Operating System : " + Header.OperatingSystem.substr(0, kHeaderTextMax),
        "Device: " + DeviceName,
        "Date/time: " + Header.DateTime.substr(0, kHeaderTextMax),
        Message(kColumnTitles),
        Message(kColumnRules),
    };
    for (const std::string& line : lines) {
        File.Write(line);
        File.LineEnd();
    }
}

void WriteEntry(TDumpFile& File, const TDispatchRecord& Record, std::span<const uint8_t> Bytes,
                bool InHex, bool AllHex) {
    const auto type = Record.EventType;
    const auto subType = static_cast<uint8_t>(Record.SubType);
    // A subtype of 0 leaves its column blank.
    const std::string subTypeName = subType == 0 ? std::string() : Message(kSubTypeNames + subType);
    char start[128];
    std::snprintf(start, sizeof start, "%8s  %-8s  %-12s  %08x  ", TimeText(Record.Time).c_str(),
                  Message(kTypeNames + static_cast<uint8_t>(type)).c_str(), subTypeName.c_str(),
                  static_cast<unsigned>(Record.Data));
    File.Write(start);

    if (Bytes.empty()) {
        // An entry with no bytes shows a bracketed option name only for a telnet entry whose data
        // is 42 or less.
        if (type == TDispatchType::Telnet && Record.Data <= kLastTelnetOption) {
            File.Write("[");
            File.Write(Message(kTelnetOptionNames + static_cast<int>(Record.Data)));
            File.Write("]");
        }
    } else if ((type == TDispatchType::TriggerAlloc || type == TDispatchType::TriggerDispose) &&
               Record.SubType == TDispatchSubType::StatusTrigger) {
        if (Bytes[0] < std::size(kStatusTypeNames)) File.Write(kStatusTypeNames[Bytes[0]]);
    } else {
        // Bytes go to a dump line indented to column 44 that ends at column 77.
        TDumpLine line(File, kExtraIndent, kExtraLastColumn);
        for (const uint8_t c : Bytes) {
            // With AllHex on, user strings are written as raw characters; every other byte goes
            // through RecordedByteText.
            if (AllHex && type == TDispatchType::User)
                line.Put(std::string(1, static_cast<char>(c)));
            else
                line.Put(RecordedByteText(c, InHex, AllHex));
        }
    }
    File.LineEnd();
}
}  // namespace

TDispatchLogHeader CurrentDispatchLogHeader() {
    TDispatchLogHeader header;
    header.Compiler = std::string("GNU C++ ") + __VERSION__;
    utsname system{};
    // When uname or localtime fails, that field stays empty and the header is still built.
    if (uname(&system) == 0)
        header.OperatingSystem = std::string(system.sysname) + " " + system.release;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%d/%m/%y, %H:%M:%S", &local);
    header.DateTime = text;
    return header;
}

TDispatchLog::TDispatchLog(TDispatchLogHeaderSource HeaderSource)
    : HeaderSource(std::move(HeaderSource)) {}

void TDispatchLog::InitDispatchLogging(uint32_t Size, uint32_t ScratchSize) {
    // A second init only empties the log: the old buffer and size stay, and Size is ignored.
    if (LogBuffer) {
        ClearDispatchLogging();
        return;
    }
    LogBuffer = std::make_unique<uint8_t[]>(Size);
    LogSize = Size;
    LogScratch.assign(ScratchSize, 0);
    ClearDispatchLogging();
    LogOn = true;
}

void TDispatchLog::StartDispatchLogging() {
    // Without a buffer, Start has nothing to record into and does nothing.
    if (LogBuffer) LogOn = true;
}

void TDispatchLog::StopDispatchLogging() { LogOn = false; }

void TDispatchLog::ClearDispatchLogging() {
    LogHead = 0;
    LogTail = 0;
    LogFree = LogSize;
}

void TDispatchLog::AbortDispatchLogging() {
    LogOn = false;
    LogBuffer.reset();
    LogSize = 0;
    LogScratch = {};
    ClearDispatchLogging();
}

void TDispatchLog::AddDispatchEntry(TDispatchType Type, TDispatchSubType SubType, uint32_t TimeMs,
                                    uint32_t Data, std::span<const uint8_t> Bytes) {
    if (!LogOn) return;
    // Record and bytes go in as one entry, so the log never holds a record
    // without its bytes, neither when it is full nor after eviction.
    if (LogSize <= kRecordSize || Bytes.size() >= LogSize - kRecordSize) return;
    const size_t length = kRecordSize + Bytes.size();
    while (length > LogFree) DropOldestEntry();

    uint8_t record[kRecordSize];
    const uint32_t moreLength = static_cast<uint32_t>(Bytes.size());
    record[0] = static_cast<uint8_t>(Type);
    record[1] = static_cast<uint8_t>(SubType);
    std::memcpy(record + 2, &TimeMs, 4);
    std::memcpy(record + 6, &Data, 4);
    std::memcpy(record + 10, &moreLength, 4);
    PushBytes(record, kRecordSize);
    PushBytes(Bytes.data(), Bytes.size());
}

void TDispatchLog::AddStringToLog(uint32_t TimeMs, std::string_view S) {
    AddDispatchEntry(TDispatchType::User, TDispatchSubType::None, TimeMs, 0,
                     {reinterpret_cast<const uint8_t*>(S.data()), S.size()});
}

int32_t TDispatchLog::DumpDispatchLog(const std::string& FName, bool InHex, bool AllHex,
                                      const std::string& DeviceName) {
    return WriteLog(FName, false, InHex, AllHex, DeviceName);
}

int32_t TDispatchLog::AppendDispatchLog(const std::string& FName, bool InHex, bool AllHex,
                                        const std::string& DeviceName) {
    return WriteLog(FName, true, InHex, AllHex, DeviceName);
}

int32_t TDispatchLog::WriteLog(const std::string& FName, bool Append, bool InHex, bool AllHex,
                               const std::string& DeviceName) {
    // Without a buffer nothing is written and 0 is returned. An empty log is freed and no file is
    // created.
    if (!LogBuffer) return 0;
    if (LogFree == LogSize) {
        AbortDispatchLogging();
        return 0;
    }
    TDumpFile file;
    // If the file cannot be opened, the log is still freed and the open's error code is returned.
    if (const int32_t result = file.Open(FName, Append); result != 0) {
        AbortDispatchLogging();
        return result;
    }
    WriteHeader(file, HeaderSource(), DeviceName);
    while (LogFree != LogSize) {
        const TDispatchRecord record = TakeRecord();
        // A string entry may be longer than any read or write the scratch was sized for.
        if (LogScratch.size() < record.MoreLength) LogScratch.resize(record.MoreLength);
        TakeBytes(LogScratch.data(), record.MoreLength);
        WriteEntry(file, record, {LogScratch.data(), record.MoreLength}, InHex, AllHex);
    }
    const int32_t result = file.Close();
    // The log is freed after every write, so logging must be set up again before more entries can
    // be recorded.
    AbortDispatchLogging();
    return result;
}

void TDispatchLog::PushBytes(const uint8_t* Bytes, size_t Len) {
    // The copy is split where it wraps. For example, with LogSize 100, head 95 and Len 14, five
    // bytes go at the end and nine at the start, leaving the head at 9.
    const size_t first = std::min(Len, LogSize - LogHead);
    std::copy_n(Bytes, first, LogBuffer.get() + LogHead);
    std::copy_n(Bytes + first, Len - first, LogBuffer.get());
    LogHead = (LogHead + Len) % LogSize;
    LogFree -= Len;
}

void TDispatchLog::TakeBytes(uint8_t* Bytes, size_t Len) {
    // A null destination only skips the bytes, which is how DropOldestEntry discards an entry's
    // data.
    if (Bytes) {
        const size_t first = std::min(Len, LogSize - LogTail);
        std::copy_n(LogBuffer.get() + LogTail, first, Bytes);
        std::copy_n(LogBuffer.get(), Len - first, Bytes + first);
    }
    LogTail = (LogTail + Len) % LogSize;
    LogFree += Len;
}

TDispatchRecord TDispatchLog::TakeRecord() {
    uint8_t bytes[kRecordSize];
    TakeBytes(bytes, kRecordSize);
    TDispatchRecord record{static_cast<TDispatchType>(bytes[0]),
                           static_cast<TDispatchSubType>(bytes[1]), 0, 0, 0};
    std::memcpy(&record.Time, bytes + 2, 4);
    std::memcpy(&record.Data, bytes + 6, 4);
    std::memcpy(&record.MoreLength, bytes + 10, 4);
    return record;
}

// Reads the oldest record and then skips its extra bytes, freeing the whole entry.
void TDispatchLog::DropOldestEntry() { TakeBytes(nullptr, TakeRecord().MoreLength); }
