// The port component's setters: line, flow, trace and log.
#include <algorithm>
#include <utility>

#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"

namespace {
// SetTraceSize and SetLogSize cut larger requests down to these limits without raising.
constexpr uint32_t kMaxTraceSize = 4000000;
constexpr uint32_t kMaxLogSize = 16000000;
}  // namespace

void TCustomComPort::SetComNumber(uint16_t Value) {
    if (Value == FComNumber) return;
    const bool wasOpen = FPortState == psOpen;
    // These are saved before the close and applied again once the new number is set, before the
    // reopen.
    const TTraceLogState tracing = FTracing, logging = FLogging;
    // The close saves the triggers and the reopen restores them into the
    // new dispatcher, also when the close is finished later.
    if (wasOpen) SetOpen(false);
    FComNumber = Value;
    if (wasOpen) {
        SetTracing(tracing);
        SetLogging(logging);
        SetOpen(true);
    }
}

// FForceSettings lets an unchanged value through. All four line values go to the dispatcher
// together, so changing one value also resends the other three as they are stored. A closed port
// only stores the value.
#define TCCOMM_LINE_SETTER(Name, Type)                                                      \
    void TCustomComPort::Set##Name(Type Value) {                                            \
        if (Value == F##Name && !FForceSettings) return;                                    \
        F##Name = Value;                                                                    \
        if (FPortState == psOpen)                                                           \
            Check(FDispatcher->SetLine(static_cast<uint32_t>(FBaud), FParity, FDataBits, FStopBits)); \
    }
TCCOMM_LINE_SETTER(Baud, int32_t)
TCCOMM_LINE_SETTER(Parity, TParity)
TCCOMM_LINE_SETTER(DataBits, uint16_t)
TCCOMM_LINE_SETTER(StopBits, uint16_t)
#undef TCCOMM_LINE_SETTER

void TCustomComPort::SetInSize(uint16_t Value) {
    // Only stored: the flow thresholds derived from the old size are not recomputed here.
    FInSize = Value;
}

void TCustomComPort::SetOutSize(uint16_t Value) {
    FOutSize = Value;
}

// On an open port the stored value changes only when the dispatcher returns 0. After a failure the
// old value stays, and nothing raises.
void TCustomComPort::SetDTR(bool Value) {
    if (FPortState != psOpen) {
        FDTR = Value;
    } else if (FDispatcher->SetDtr(Value) == 0) {
        FDTR = Value;
    }
}

// Same rule as SetDTR: the flag follows the dispatcher only when it accepts the change.
void TCustomComPort::SetRTS(bool Value) {
    if (FPortState != psOpen) {
        FRTS = Value;
    } else if (FDispatcher->SetRts(Value) == 0) {
        FRTS = Value;
    }
}

// With a flow mode on, missing or impossible thresholds take fractions of
// the input buffer.
void TCustomComPort::ApplyFlow(bool Hardware) {
    // Hardware flow counts as on when any option bit is set, and software flow when the mode is
    // not swfNone.
    const bool active = Hardware ? FHWFlowOptions != 0 : FSWFlowOptions != swfNone;
    if (active) {
        const double full = Hardware ? 0.9 : 0.75, resume = Hardware ? 0.1 : 0.25;
        // The full threshold is replaced only when it is 0 or above the buffer size. For example,
        // with FInSize 1000 it becomes 900 under hardware flow and 750 under software flow.
        if (FBufferFull == 0 || FBufferFull > FInSize) FBufferFull = static_cast<uint16_t>(full * FInSize);
        // The resume threshold is derived from FInSize, not from the full threshold. With FInSize
        // 1000 it is 100 under hardware flow and 250 under software flow, and it is replaced when
        // 0 or above the full mark.
        if (FBufferResume == 0 || FBufferResume > FBufferFull)
            FBufferResume = static_cast<uint16_t>(resume * FInSize);
    }
    // With the port closed the settings are only stored.
    if (FPortState != psOpen) return;
    if (Hardware) {
        // The hardware options are sent even when no bit is set.
        Check(FDispatcher->HWFlowOptions(FBufferFull, FBufferResume, FHWFlowOptions));
    } else if (FSWFlowOptions == swfNone) {
        Check(FDispatcher->SWFlowDisable());
    } else {
        // The mask gives receive only, transmit only, or both for any other mode.
        const uint32_t mask = FSWFlowOptions == swfReceive ? SwfReceive
                              : FSWFlowOptions == swfTransmit ? SwfTransmit
                                                              : (SwfReceive | SwfTransmit);
        Check(FDispatcher->SWFlowEnable(FBufferFull, FBufferResume, mask));
    }
}

void TCustomComPort::SetHWFlowOptions(THWFlowOptionSet Value) {
    if (Value == FHWFlowOptions && !FForceSettings) return;
    FHWFlowOptions = Value;
    // The RS-485 flag is cleared directly, without going through SetRS485Mode, so the dispatcher
    // is not told here.
    if (Value & (HWFlowBit(hwfUseRTS) | HWFlowBit(hwfRequireCTS))) FRS485Mode = false;
    ApplyFlow(true);
}

void TCustomComPort::SetSWFlowOptions(TSWFlowOptions Value) {
    if (Value == FSWFlowOptions && !FForceSettings) return;
    FSWFlowOptions = Value;
    ApplyFlow(false);
}

// New thresholds go to whichever flow mode is on.
void TCustomComPort::ReapplyFlow() {
    const bool force = std::exchange(FForceSettings, true);
    // Both modes are applied in turn. On an open port this also sends hardware options with no
    // bits, or SWFlowDisable, for whichever mode is off.
    ApplyFlow(true);
    ApplyFlow(false);
    FForceSettings = force;
}

void TCustomComPort::SetBufferFull(uint16_t Value) {
    // For example, with FInSize 4096 a request of 5000 is stored as 4500. When a flow mode is on,
    // ApplyFlow then finds it above FInSize and replaces it with a fraction of the buffer (3686
    // under hardware flow).
    FBufferFull = Value > FInSize ? static_cast<uint16_t>(0.9 * Value) : Value;
    ReapplyFlow();
}

void TCustomComPort::SetBufferResume(uint16_t Value) {
    // For example, with a full threshold of 900 a request of 950 becomes 90.
    FBufferResume = Value > FBufferFull ? static_cast<uint16_t>(0.1 * FBufferFull) : Value;
    ReapplyFlow();
}

void TCustomComPort::SetXOnChar(uint8_t Value) {
    if (Value == FXOnChar && !FForceSettings) return;
    FXOnChar = Value;
    // Both flow characters are sent together, so the other one is resent as stored.
    if (FPortState == psOpen) Check(FDispatcher->SWFlowChars(FXOnChar, FXOffChar));
}

void TCustomComPort::SetXOffChar(uint8_t Value) {
    if (Value == FXOffChar && !FForceSettings) return;
    FXOffChar = Value;
    if (FPortState == psOpen) Check(FDispatcher->SWFlowChars(FXOnChar, FXOffChar));
}

void TCustomComPort::SetRS485Mode(bool Value) {
    if (Value == FRS485Mode && !FForceSettings) return;
    FRS485Mode = Value;
    // A closed port only stores the flag.
    if (FPortState != psOpen) return;
    FDispatcher->SetRS485Mode(Value);
    if (Value) {
        // The dispatcher is told first. Because the cleared bits exclude RTS and CTS, this
        // SetHWFlowOptions call does not reset FRS485Mode back to false.
        SetHWFlowOptions(FHWFlowOptions & ~(HWFlowBit(hwfUseRTS) | HWFlowBit(hwfRequireCTS)));
        SetRTS(false);
    }
}

void TCustomComPort::SetUseEventWord(bool Value) {
    FUseEventWord = Value;
    if (FPortState != psOpen) return;
    // The option value is passed to the dispatcher as it stands.
    constexpr uint32_t kEventWordOption = 4;
    if (Value)
        FDispatcher->OptionsOn(kEventWordOption);
    else
        FDispatcher->OptionsOff(kEventWordOption);
}

void TCustomComPort::SetThreadBoost(uint8_t Value) {
    FThreadBoost = Value;
    if (FPortState == psOpen) FDispatcher->SetThreadBoost(Value);
}

void TCustomComPort::SetTriggerLength(uint16_t Value) {
    FTriggerLength = Value;
    // RemoveAllTriggers zeroes this field again.
    if (FPortState == psOpen) FDispatcher->ChangeLengthTrigger(Value);
}

// The trace and its twin, the dispatch log.
void TCustomComPort::SetTraceLog(TTraceLogState& State, TTraceLogState Value, bool Trace) {
    if (FPortState != psOpen) {
        // A closed port keeps only on or off: any other request, such as tlPause or tlDump, is
        // stored as tlOff.
        State = Value == tlOn ? tlOn : tlOff;
        return;
    }
    if (Value == State && !FForceSettings) return;
    TBaseDispatcher& d = *FDispatcher;
    // Paused counts as running, because its recorded entries still exist and can be cleared,
    // dumped or aborted.
    const bool running = State == tlOn || State == tlPause;
    switch (Value) {
    case tlOff:
        // Aborting discards everything recorded so far.
        if (running) Trace ? d.AbortTracing() : d.AbortDispatchLogging();
        State = tlOff;
        break;
    case tlOn:
        // Resuming from a pause keeps the earlier entries; starting from off sets up a new
        // recording with the current size. Only the trace setup is passed through Check.
        if (State == tlPause) {
            Trace ? d.StartTracing() : d.StartDispatchLogging();
        } else if (Trace) {
            Check(d.InitTracing(FTraceSize));
        } else {
            d.InitDispatchLogging(FLogSize);
        }
        State = tlOn;
        break;
    case tlDump:
    case tlAppend:
        // Recording is started before the write. The state ends as tlOff even when nothing was
        // running, since the log's write frees its buffer afterwards.
        if (running) {
            const bool append = Value == tlAppend;
            if (Trace) {
                d.StartTracing();
                Check(append ? d.AppendTrace(TraceName, TraceHex, TraceAllHex)
                             : d.DumpTrace(TraceName, TraceHex, TraceAllHex));
            } else {
                d.StartDispatchLogging();
                Check(append ? d.AppendDispatchLog(LogName, LogHex, LogAllHex)
                             : d.DumpDispatchLog(LogName, LogHex, LogAllHex));
            }
        }
        State = tlOff;
        break;
    case tlClear:
        // Clearing empties the recording but leaves the state unchanged, paused or on.
        if (running) Trace ? (void)d.ClearTracing() : d.ClearDispatchLogging();
        break;
    case tlPause:
        // Pausing acts only on a running recording; from off it does nothing.
        if (State == tlOn) {
            Trace ? d.StopTracing() : d.StopDispatchLogging();
            State = tlPause;
        }
        break;
    }
}

void TCustomComPort::SetTracing(TTraceLogState Value) { SetTraceLog(FTracing, Value, true); }

void TCustomComPort::SetLogging(TTraceLogState Value) { SetTraceLog(FLogging, Value, false); }

void TCustomComPort::SetTraceSize(uint32_t Value) {
    // Writes the new size into FTraceSize even when the trace is off, so the next tlOn uses it.
    FTraceSize = std::min(Value, kMaxTraceSize);
    if (FPortState == psOpen && (FTracing == tlOn || FTracing == tlPause)) {
        const TTraceLogState state = FTracing;
        FDispatcher->AbortTracing();
        // Setting tlOff first makes SetTracing(tlOn) set up a new buffer of the new size instead
        // of resuming. The entries already recorded are lost, and a paused trace is paused again
        // afterwards.
        FTracing = tlOff;
        SetTracing(tlOn);
        if (state == tlPause) SetTracing(tlPause);
    }
}

void TCustomComPort::SetLogSize(uint32_t Value) {
    // The log's twin of SetTraceSize: a running or paused log starts over at the new size, losing
    // its entries.
    FLogSize = std::min(Value, kMaxLogSize);
    if (FPortState == psOpen && (FLogging == tlOn || FLogging == tlPause)) {
        const TTraceLogState state = FLogging;
        FDispatcher->AbortDispatchLogging();
        FLogging = tlOff;
        SetLogging(tlOn);
        if (state == tlPause) SetLogging(tlPause);
    }
}
