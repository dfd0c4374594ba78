#pragma once
// The dispatch log: a byte ring of timed events of the dispatcher, each a
// record with its extra bytes, written to a text file on request. Not locked:
// the dispatcher calls it under its own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TDispatchType : uint8_t {
    NoEvent,
    Dispatch,
    Trigger,
    Error,
    Thread,
    TriggerAlloc,
    TriggerDispose,
    HandlerAlloc,
    HandlerDispose,
    TriggerDataChange,
    Telnet,
    Fax,
    XModem,
    YModem,
    ZModem,
    Kermit,
    Ascii,
    BPlus,
    Packet,
    User,
    Script,
};

enum class TDispatchSubType : uint8_t {
    None = 0,
    ReadCom = 1,
    WriteCom = 2,
    Avail = 5,
    Timer = 6,
    Data = 7,
    Status = 8,
    DataTrigger = 13,
    TimerTrigger = 14,
    StatusTrigger = 15,
    AvailTrigger = 16,
    Window = 17,
    Procedure = 18,
    Method = 19,
};

struct TDispatchRecord {
    TDispatchType EventType;
    TDispatchSubType SubType;
    uint32_t Time;        // milliseconds since the port was opened
    uint32_t Data;        // a handle, count or value
    uint32_t MoreLength;  // extra bytes that follow the record
};

// The variable parts of a dump's header lines.
struct TDispatchLogHeader {
    std::string Compiler;
    std::string OperatingSystem;
    std::string DateTime;  // "dd/mm/yy, hh:mm:ss"
};
using TDispatchLogHeaderSource = std::function<TDispatchLogHeader()>;

// This build's compiler, the running system and the local time now.
TDispatchLogHeader CurrentDispatchLogHeader();

class TDispatchLog {
public:
    explicit TDispatchLog(TDispatchLogHeaderSource HeaderSource = CurrentDispatchLogHeader);

    // Starts a log of Size bytes whose dump reads an entry's bytes through a
    // scratch buffer of ScratchSize bytes, or clears the log there is.
    void InitDispatchLogging(uint32_t Size, uint32_t ScratchSize);
    void StartDispatchLogging();
    void StopDispatchLogging();
    void ClearDispatchLogging();
    void AbortDispatchLogging();
    // While logging: the entry, after as many of the oldest entries as must go
    // to make room. An entry that cannot fit the log at all is left out whole.
    void AddDispatchEntry(TDispatchType Type, TDispatchSubType SubType, uint32_t TimeMs,
                          uint32_t Data, std::span<const uint8_t> Bytes = {});
    void AddStringToLog(uint32_t TimeMs, std::string_view S);
    // Write the log to a new file / append it to the file, oldest entry first,
    // and end the log. 0, or the negated system error number.
    int32_t DumpDispatchLog(const std::string& FName, bool InHex, bool AllHex,
                            const std::string& DeviceName);
    int32_t AppendDispatchLog(const std::string& FName, bool InHex, bool AllHex,
                              const std::string& DeviceName);

    bool IsLogOn() const { return LogOn; }
    bool HasLogBuffer() const { return LogBuffer != nullptr; }

private:
    int32_t WriteLog(const std::string& FName, bool Append, bool InHex, bool AllHex,
                     const std::string& DeviceName);
    void PushBytes(const uint8_t* Bytes, size_t Len);
    // Takes Len bytes from the oldest end; with no Bytes they are dropped.
    void TakeBytes(uint8_t* Bytes, size_t Len);
    TDispatchRecord TakeRecord();
    void DropOldestEntry();

    TDispatchLogHeaderSource HeaderSource;
    bool LogOn = false;
    std::unique_ptr<uint8_t[]> LogBuffer;
    size_t LogHead = 0;  // write index
    size_t LogTail = 0;  // read index
    size_t LogFree = 0;
    size_t LogSize = 0;
    std::vector<uint8_t> LogScratch;
};
