#pragma once
// The trace: a ring of the bytes the application read and queued, each with
// its kind, written to a text file on request. Not locked: the dispatcher
// calls it under its own lock.
#include <cstdint>
#include <memory>
#include <string>

class TTraceRecorder {
public:
    static constexpr char TraceReceive = 'R';   // a byte the application took
    static constexpr char TraceTransmit = 'T';  // a byte the application queued
    static constexpr uint32_t MaxTraceEntries = 4000000;

    // Starts a trace of NumEntries pairs (1 to MaxTraceEntries, else
    // secBadArgument), or clears and resumes the one there is. 0 or a layer code.
    int32_t InitTracing(uint32_t NumEntries);
    // Stored whenever there is a buffer, on or not; the oldest pair gives way.
    void AddTraceEntry(char Kind, uint8_t C);
    void StartTracing();
    void StopTracing();
    void ClearTracing();
    void AbortTracing();
    // Write the trace to a new file / append it to the file, oldest pair first,
    // and end the trace. 0, or the negated system error number.
    int32_t DumpTrace(const std::string& FName, bool InHex, bool AllHex);
    int32_t AppendTrace(const std::string& FName, bool InHex, bool AllHex);

    bool IsTraceOn() const { return TraceOn; }
    bool HasTraceBuffer() const { return TraceBuffer != nullptr; }

private:
    struct TTracePair {
        char Kind;
        uint8_t C;
    };

    int32_t WriteTrace(const std::string& FName, bool Append, bool InHex, bool AllHex);

    bool TraceOn = false;
    std::unique_ptr<TTracePair[]> TraceBuffer;
    uint32_t TraceIndex = 0;  // next pair to write
    uint32_t TraceMax = 0;
    bool TraceWrapped = false;
};
