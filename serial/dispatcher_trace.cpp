// The dispatcher's trace and dispatch log, under its data lock.
#include "serial/base_dispatcher.h"
#include "serial/ticks.h"

// This is milliseconds since FTimeBase, cut to 32 bits, so log times wrap after about 49.7 days.
uint32_t TBaseDispatcher::GetDispatchTime() const { return static_cast<uint32_t>(LayerTimeGetTime() - FTimeBase); }

// Runs a change of the trace or the log under the data lock, and keeps the
// flags that let the byte paths skip the lock while both are off.
template <class Change>
auto TBaseDispatcher::WithRecorders(Change C) {
    // The lock is taken before Sync is built, so Sync's destructor runs first. It copies the flags
    // after C returns, or throws, while the data lock is still held.
    std::lock_guard lock(FDataSection);
    struct Sync {
        TBaseDispatcher& d;
        ~Sync() {
            d.FTraceOn = d.FTrace.IsTraceOn();
            d.FLogOn = d.FLog.IsLogOn();
        }
    } sync{*this};
    return C();
}

// The trace is checked again under the lock, because GetBlock reads FTraceOn without the lock
// before calling here.
void TBaseDispatcher::TraceBytes(char Kind, const uint8_t* Bytes, uint32_t Len) {
    std::lock_guard lock(FDataSection);
    if (!FTrace.IsTraceOn()) return;
    for (uint32_t i = 0; i < Len; ++i) FTrace.AddTraceEntry(Kind, Bytes[i]);
}

int32_t TBaseDispatcher::InitTracing(uint32_t NumEntries) {
    return WithRecorders([&] { return FTrace.InitTracing(NumEntries); });
}

void TBaseDispatcher::AddTraceEntry(char Kind, uint8_t C) {
    std::lock_guard lock(FDataSection);
    FTrace.AddTraceEntry(Kind, C);
}

void TBaseDispatcher::StartTracing() {
    WithRecorders([&] { FTrace.StartTracing(); });
}

void TBaseDispatcher::StopTracing() {
    WithRecorders([&] { FTrace.StopTracing(); });
}

// Unlike the calls that go through WithRecorders, this one leaves FTraceOn and FLogOn unrefreshed.
int32_t TBaseDispatcher::ClearTracing() {
    std::lock_guard lock(FDataSection);
    FTrace.ClearTracing();
    return 0;
}

void TBaseDispatcher::AbortTracing() {
    WithRecorders([&] { FTrace.AbortTracing(); });
}

int32_t TBaseDispatcher::DumpTrace(const std::string& FName, bool InHex, bool AllHex) {
    return WithRecorders([&] { return FTrace.DumpTrace(FName, InHex, AllHex); });
}

int32_t TBaseDispatcher::AppendTrace(const std::string& FName, bool InHex, bool AllHex) {
    return WithRecorders([&] { return FTrace.AppendTrace(FName, InHex, AllHex); });
}

// The dump's scratch buffer is sized to the larger of the input and output queue sizes.
void TBaseDispatcher::InitDispatchLogging(uint32_t Size) {
    WithRecorders([&] { FLog.InitDispatchLogging(Size, std::max(FInQueueSize, FOutQueueSize)); });
}

void TBaseDispatcher::StartDispatchLogging() {
    WithRecorders([&] { FLog.StartDispatchLogging(); });
}

void TBaseDispatcher::StopDispatchLogging() {
    WithRecorders([&] { FLog.StopDispatchLogging(); });
}

void TBaseDispatcher::ClearDispatchLogging() {
    std::lock_guard lock(FDataSection);
    FLog.ClearDispatchLogging();
}

void TBaseDispatcher::AbortDispatchLogging() {
    WithRecorders([&] { FLog.AbortDispatchLogging(); });
}

// The time stamp is taken under the data lock. ExtractData reads FLogOn without the lock before
// calling here, and the log itself drops the entry unless logging is on.
void TBaseDispatcher::AddDispatchEntry(TDispatchType Type, TDispatchSubType SubType, uint32_t Data,
                                       std::span<const uint8_t> Extra) {
    std::lock_guard lock(FDataSection);
    FLog.AddDispatchEntry(Type, SubType, GetDispatchTime(), Data, Extra);
}

void TBaseDispatcher::AddStringToLog(const std::string& S) {
    std::lock_guard lock(FDataSection);
    FLog.AddStringToLog(GetDispatchTime(), S);
}

// The dump ends the log, and WithRecorders then refreshes FLogOn so the byte paths stop logging.
int32_t TBaseDispatcher::DumpDispatchLog(const std::string& FName, bool InHex, bool AllHex) {
    return WithRecorders([&] { return FLog.DumpDispatchLog(FName, InHex, AllHex, DeviceName); });
}

int32_t TBaseDispatcher::AppendDispatchLog(const std::string& FName, bool InHex, bool AllHex) {
    return WithRecorders([&] { return FLog.AppendDispatchLog(FName, InHex, AllHex, DeviceName); });
}
