// The port component's wrappers of the dispatcher's operations. While the
// port shuts down they do nothing; otherwise a closed port opens first (with
// AutoOpen) and a failure raises.
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"

// While the port shuts down the macro returns Default without touching a dispatcher. Otherwise
// ValidDispatcher supplies one, and Check raises on a failing result and passes any other result
// back, so a trigger handle reaches the caller through it.
#define TCCOMM_WRAP(Default, Call)                       \
    if (ShuttingDown()) return Default;                  \
    TBaseDispatcher& d = *ValidDispatcher();             \
    return Check(Call);

// The same steps for calls with no result: the dispatcher's answer is only checked, never
// returned.
#define TCCOMM_WRAP_VOID(Call)               \
    if (ShuttingDown()) return;              \
    TBaseDispatcher& d = *ValidDispatcher(); \
    Check(Call);

uint16_t TCustomComPort::AddDataTrigger(const std::string& Data, bool IgnoreCase) {
    // The string's bytes go to the dispatcher with their count, so a zero byte inside Data is
    // matched like any other byte.
    TCCOMM_WRAP(0, d.AddDataTriggerLen(reinterpret_cast<const uint8_t*>(Data.data()), IgnoreCase,
                                       static_cast<uint32_t>(Data.size())))
}

// Returns 0 while shutting down; otherwise it returns the handle the dispatcher gives out, which
// SetTimerTrigger and RemoveTrigger later take.
uint16_t TCustomComPort::AddTimerTrigger() { TCCOMM_WRAP(0, d.AddTimerTrigger()) }

uint16_t TCustomComPort::AddStatusTrigger(uint16_t SType) { TCCOMM_WRAP(0, d.AddStatusTrigger(SType)) }

void TCustomComPort::SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate) {
    // Handle, Ticks and Activate go to the dispatcher unchanged, and a failing result raises.
    TCCOMM_WRAP_VOID(d.SetTimerTrigger(Handle, Ticks, Activate))
}

void TCustomComPort::SetStatusTrigger(uint16_t Handle, uint16_t Value, bool Activate) {
    TCCOMM_WRAP_VOID(d.SetStatusTrigger(Handle, Value, Activate))
}

// These two open a closed port first (with AutoOpen) like the others, so
// that the triggers restored at that open are the ones removed; they act
// only on an open port.
void TCustomComPort::RemoveTrigger(uint16_t Handle) {
    if (ShuttingDown()) return;
    // Dispatcher() is called only for its side effect of opening the port; its result is not used,
    // and the open state is tested afterwards.
    Dispatcher();
    if (FPortState == psOpen) Check(FDispatcher->RemoveTrigger(Handle));
}

void TCustomComPort::RemoveAllTriggers() {
    if (ShuttingDown()) return;
    // The stored trigger length is cleared even when the port stays closed and nothing reaches the
    // dispatcher.
    FTriggerLength = 0;
    Dispatcher();
    if (FPortState == psOpen) FDispatcher->RemoveAllTriggers();
}

bool TCustomComPort::CharReady() {
    // Gives false while shutting down, without raising, and its result is not passed through
    // Check.
    if (ShuttingDown()) return false;
    return ValidDispatcher()->CharReady();
}

uint8_t TCustomComPort::PeekChar(uint16_t Count) {
    // Returns 0 while shutting down, which looks the same as a received zero byte; CharReady tells
    // the two apart.
    if (ShuttingDown()) return 0;
    uint8_t c = 0;
    Check(ValidDispatcher()->PeekChar(c, Count));
    return c;
}

// Like PeekChar, except that the character is taken off the input; a failure raises and no
// character is returned.
uint8_t TCustomComPort::GetChar() {
    if (ShuttingDown()) return 0;
    uint8_t c = 0;
    Check(ValidDispatcher()->GetChar(c));
    return c;
}

void TCustomComPort::PeekBlock(uint8_t* Block, uint16_t Len) { TCCOMM_WRAP_VOID(d.PeekBlock(Block, Len)) }

void TCustomComPort::GetBlock(uint8_t* Block, uint16_t Len) { TCCOMM_WRAP_VOID(d.GetBlock(Block, Len)) }

void TCustomComPort::PutChar(uint8_t C) { TCCOMM_WRAP_VOID(d.PutChar(C)) }

void TCustomComPort::PutString(const std::string& S) { TCCOMM_WRAP_VOID(d.PutString(S)) }

int32_t TCustomComPort::PutBlock(const uint8_t* Block, uint16_t Len) {
    // Both paths return 0, so a failure shows only as the exception that Check raises.
    if (ShuttingDown()) return 0;
    Check(ValidDispatcher()->PutBlock(Block, Len));
    return 0;
}

void TCustomComPort::FlushInBuffer() { TCCOMM_WRAP_VOID(d.FlushInBuffer()) }

void TCustomComPort::FlushOutBuffer() { TCCOMM_WRAP_VOID(d.FlushOutBuffer()) }

// Ticks and Yield go to the dispatcher unchanged.
void TCustomComPort::SendBreak(uint16_t Ticks, bool Yield) { TCCOMM_WRAP_VOID(d.SendBreak(Ticks, Yield)) }

void TCustomComPort::SetBreak(bool BreakOn) { TCCOMM_WRAP_VOID(d.SetBreak(BreakOn)) }

// Each generated getter gives the zero value of its type (false or 0) while shutting down.
// Otherwise it casts the dispatcher's answer to that type without passing it through Check.
#define TCCOMM_STATUS(Type, Name, Call)            \
    Type TCustomComPort::Name() {                  \
        if (ShuttingDown()) return Type{};         \
        return static_cast<Type>(ValidDispatcher()->Call()); \
    }
TCCOMM_STATUS(uint8_t, ModemStatus, GetModemStatus)
TCCOMM_STATUS(bool, DSR, CheckDSR)
TCCOMM_STATUS(bool, CTS, CheckCTS)
TCCOMM_STATUS(bool, RI, CheckRI)
TCCOMM_STATUS(bool, DCD, CheckDCD)
TCCOMM_STATUS(bool, DeltaDSR, CheckChangedDSR)
TCCOMM_STATUS(bool, DeltaCTS, CheckChangedCTS)
TCCOMM_STATUS(bool, DeltaRI, CheckChangedRI)
TCCOMM_STATUS(bool, DeltaDCD, CheckChangedDCD)
TCCOMM_STATUS(uint16_t, LineError, GetLineError)
TCCOMM_STATUS(bool, LineBreak, CheckLineBreak)
TCCOMM_STATUS(uint32_t, InBuffUsed, InBuffUsed)
TCCOMM_STATUS(uint32_t, InBuffFree, InBuffFree)
TCCOMM_STATUS(uint32_t, OutBuffUsed, OutBuffUsed)
TCCOMM_STATUS(uint32_t, OutBuffFree, OutBuffFree)
TCCOMM_STATUS(uint16_t, BaseAddress, GetBaseAddress)
#undef TCCOMM_STATUS

int TCustomComPort::FlowState() {
    if (ShuttingDown()) return 0;
    TBaseDispatcher& d = *ValidDispatcher();
    // Hardware flow takes precedence: the software state is asked for only when the hardware state
    // equals FlowOff.
    const int hw = d.HWFlowState();
    return hw != FlowOff ? hw : d.SWFlowState();
}

void TCustomComPort::SetBaseAddress(uint16_t Value) {
    if (ShuttingDown()) return;
    // The dispatcher's result is not checked here.
    ValidDispatcher()->SetBaseAddress(Value);
}

// Trace and log operations act on an open port's dispatcher only.
#define TCCOMM_RECORDER(Call)                  \
    if (ShuttingDown()) return;                \
    if (TBaseDispatcher* d = Dispatcher()) Call;

// Unlike the wrappers above, these use Dispatcher() and act only when it returns one, so a null
// dispatcher skips the call without raising.
void TCustomComPort::InitTracing(uint32_t NumEntries) { TCCOMM_RECORDER(Check(d->InitTracing(NumEntries))) }
void TCustomComPort::DumpTrace(const std::string& FName, bool InHex) {
    // InHex comes from the caller, and TraceAllHex comes from the component's own setting.
    TCCOMM_RECORDER(Check(d->DumpTrace(FName, InHex, TraceAllHex)))
}
void TCustomComPort::AppendTrace(const std::string& FName, bool InHex) {
    TCCOMM_RECORDER(Check(d->AppendTrace(FName, InHex, TraceAllHex)))
}
void TCustomComPort::ClearTracing() { TCCOMM_RECORDER(d->ClearTracing()) }
void TCustomComPort::AbortTracing() { TCCOMM_RECORDER(d->AbortTracing()) }
void TCustomComPort::AddTraceEntry(char CurEntry, char CurCh) {
    // The character is passed as its unsigned byte, so a char such as 0xE9 stays 0xE9 where char
    // is signed.
    TCCOMM_RECORDER(d->AddTraceEntry(CurEntry, static_cast<uint8_t>(CurCh)))
}
void TCustomComPort::StartTracing() { TCCOMM_RECORDER(d->StartTracing()) }
void TCustomComPort::StopTracing() { TCCOMM_RECORDER(d->StopTracing()) }
// The result of the dispatcher's logging setup is not checked.
void TCustomComPort::InitLogging(uint32_t Size) { TCCOMM_RECORDER(d->InitDispatchLogging(Size)) }
void TCustomComPort::DumpLog(const std::string& FName, bool InHex) {
    TCCOMM_RECORDER(Check(d->DumpDispatchLog(FName, InHex, LogAllHex)))
}
void TCustomComPort::AppendLog(const std::string& FName, bool InHex) {
    TCCOMM_RECORDER(Check(d->AppendDispatchLog(FName, InHex, LogAllHex)))
}
void TCustomComPort::ClearLogging() { TCCOMM_RECORDER(d->ClearDispatchLogging()) }
void TCustomComPort::AbortLogging() { TCCOMM_RECORDER(d->AbortDispatchLogging()) }
void TCustomComPort::StartLogging() { TCCOMM_RECORDER(d->StartDispatchLogging()) }
void TCustomComPort::StopLogging() { TCCOMM_RECORDER(d->StopDispatchLogging()) }
void TCustomComPort::AddStringToLog(const std::string& S) { TCCOMM_RECORDER(d->AddStringToLog(S)) }
#undef TCCOMM_RECORDER
