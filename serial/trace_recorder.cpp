/*
 * Records byte traffic in a fixed ring of kind-and-byte pairs and writes it out as text.
 * InitTracing allocates the ring, or clears the one that exists. AddTraceEntry overwrites the
 * oldest pair once TraceIndex wraps. WriteTrace prints the pairs oldest first, grouping each run
 * of one kind under one header, and then frees the ring, so InitTracing is needed again before the
 * next trace.
 */
#include "serial/trace_recorder.h"

#include "serial/dump_file.h"
#include "serial/error_codes.h"

namespace {
constexpr int kTraceLastColumn = 78;

std::string BlockHeader(char Kind) {
    if (Kind == TTraceRecorder::TraceReceive) return "Receive: ";
    if (Kind == TTraceRecorder::TraceTransmit) return "Transmit: ";
    // Any other kind prints as its own character, so 'X' gives "Special-X: ".
    return std::string("Special-") + Kind + ": ";
}
}  // namespace

int32_t TTraceRecorder::InitTracing(uint32_t NumEntries) {
    if (TraceBuffer) {
        // An existing ring keeps its size, and NumEntries is then not checked.
        ClearTracing();
    } else {
        // An empty ring would have nowhere to store the first pair.
        if (NumEntries == 0 || NumEntries > MaxTraceEntries) return secBadArgument;
        TraceBuffer = std::make_unique<TTracePair[]>(NumEntries);
        TraceMax = NumEntries;
        ClearTracing();
    }
    TraceOn = true;
    return 0;
}

void TTraceRecorder::AddTraceEntry(char Kind, uint8_t C) {
    if (!TraceBuffer) return;
    TraceBuffer[TraceIndex] = {Kind, C};
    if (++TraceIndex == TraceMax) {
        TraceIndex = 0;
        TraceWrapped = true;
    }
}

void TTraceRecorder::StartTracing() {
    if (TraceBuffer) TraceOn = true;
}

void TTraceRecorder::StopTracing() { TraceOn = false; }

void TTraceRecorder::ClearTracing() {
    TraceIndex = 0;
    TraceWrapped = false;
}

void TTraceRecorder::AbortTracing() {
    TraceOn = false;
    TraceBuffer.reset();
    TraceMax = 0;
    ClearTracing();
}

int32_t TTraceRecorder::DumpTrace(const std::string& FName, bool InHex, bool AllHex) {
    return WriteTrace(FName, false, InHex, AllHex);
}

int32_t TTraceRecorder::AppendTrace(const std::string& FName, bool InHex, bool AllHex) {
    return WriteTrace(FName, true, InHex, AllHex);
}

int32_t TTraceRecorder::WriteTrace(const std::string& FName, bool Append, bool InHex, bool AllHex) {
    if (!TraceBuffer) return 0;
    TraceOn = false;
    const uint32_t count = TraceWrapped ? TraceMax : TraceIndex;
    if (count == 0) {
        // With nothing recorded the trace ends and no file is made.
        AbortTracing();
        return 0;
    }
    TDumpFile file;
    if (const int32_t result = file.Open(FName, Append); result != 0) {
        AbortTracing();
        return result;
    }
    // Once wrapped, TraceIndex holds the oldest pair: with TraceMax 4 and six pairs added,
    // TraceIndex is 2 and the slots print in the order 2, 3, 0, 1.
    const uint32_t first = TraceWrapped ? TraceIndex : 0;
    TDumpLine line(file, 0, kTraceLastColumn);
    for (uint32_t n = 0; n < count; ++n) {
        const TTracePair& pair = TraceBuffer[(first + n) % TraceMax];
        if (n == 0 || pair.Kind != TraceBuffer[(first + n - 1) % TraceMax].Kind) {
            if (n != 0) {
                // The block ends its line and an empty line follows.
                file.LineEnd();
                file.LineEnd();
            }
            file.Write(BlockHeader(pair.Kind));
            file.LineEnd();
            line.ResetColumn();
        }
        line.Put(RecordedByteText(pair.C, InHex, AllHex));
    }
    const int32_t result = file.Close();
    // Every path past the buffer check ends the trace, even when the close fails.
    AbortTracing();
    return result;
}
