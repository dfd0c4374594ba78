// Line settings, modem lines, line errors, break and flow control.
#include <algorithm>
#include <chrono>
#include <thread>

#include "serial/base_dispatcher.h"
#include "serial/error_codes.h"

uint32_t LegacyBaud(uint32_t Baud) {
    static constexpr uint32_t kCodes[24] = {110,   300, 600, 1200,  2400, 4800, 9600, 14400,
                                            19200, 0,   0,   38400, 0,    0,    0,    56000,
                                            0,     0,   0,   128000, 0,   0,    0,    256000};
    if (Baud == 0xFEFF) return 115200;
    if (Baud >= 0xFF10 && Baud <= 0xFF27 && kCodes[Baud - 0xFF10] != 0) return kCodes[Baud - 0xFF10];
    return Baud;
}

// Baud 0, Parity 5 and DataBits 9 each keep the device's current value. When nothing would change
// the call returns 0 at once; otherwise it drains the pending output at the old settings and then
// applies the new ones.
int32_t TBaseDispatcher::SetLine(uint32_t Baud, uint32_t Parity, uint32_t DataBits, uint32_t StopBits) {
    uint32_t baud;
    uint8_t parity, bits, stopCode;
    {
        std::lock_guard lock(FDataSection);
        GetComState(FLineState);
        // Only 1, 2 and 3 get past this clamp: 0 becomes 1 and anything above 3 becomes 2. A value
        // of 3 keeps the current stop code, unless DataBits is 5.
        if (StopBits == 0) StopBits = 1;
        if (StopBits > 3) StopBits = 2;
        baud = Baud == 0 ? FLineState.BaudRate : Baud;
        parity = Parity == 5 ? FLineState.Parity : static_cast<uint8_t>(Parity);
        bits = DataBits == 9 ? FLineState.ByteSize : static_cast<uint8_t>(DataBits);
        stopCode = FLineState.StopBits;
        // With five data bits the default is one and a half stop bits. A request for one stop bit
        // still overrides it, and a request for two falls back to one and a half.
        if (DataBits == 5) stopCode = One5StopBits;
        if (StopBits == 1) stopCode = OneStopBit;
        if (StopBits == 2) stopCode = DataBits == 5 ? One5StopBits : TwoStopBits;
        // The comparison is against the state just read, so a call that changes nothing skips both
        // the drain and the reconfiguration.
        if (baud == FLineState.BaudRate && parity == FLineState.Parity && bits == FLineState.ByteSize &&
            stopCode == FLineState.StopBits)
            return 0;
    }
    // Bytes already queued leave with the old settings.
    WaitTxSent();
    // The lock was released during the drain, so the state is read again. Only the four line
    // fields are overwritten, and settings changed meanwhile by other calls are kept.
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    FLineState.BaudRate = baud;
    FLineState.Parity = parity;
    FLineState.ByteSize = bits;
    FLineState.StopBits = stopCode;
    return SetCommStateFix(FLineState);
}

// StopBits comes back as 1 for one stop bit and 2 for any other code, one and a half included. The
// rate passes through LegacyBaud first.
void TBaseDispatcher::GetLine(uint32_t& Baud, uint32_t& Parity, uint32_t& DataBits, uint32_t& StopBits) {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    Baud = LegacyBaud(FLineState.BaudRate);
    Parity = FLineState.Parity;
    DataBits = FLineState.ByteSize;
    StopBits = FLineState.StopBits == OneStopBit ? 1 : 2;
}

// Every caller shown holds the data lock. DTR and RTS that are not under automatic control are
// written into the state as fixed on or off from the remembered levels, so applying a state keeps
// a line the caller raised. Afterwards the levels are driven again, except RTS in RS-485 mode.
// FLastBaud records the rate CharTimeUs uses. Only SetComState's result is returned.
int32_t TBaseDispatcher::SetCommStateFix(TLineState& State) {
    if (!FDTRAuto) State.DtrControl = FDTRState ? DtrControlEnable : DtrControlDisable;
    if (!FRTSAuto) State.RtsControl = FRTSState ? RtsControlEnable : RtsControlDisable;
    const int32_t result = SetComState(State);
    FLastBaud = State.BaudRate;
    SetDtrLocked(FDTRState);
    if (!FRS485Mode) SetRtsLocked(FRTSState);
    return result;
}

// Wire time of one character at the current settings, in microseconds.
uint32_t TBaseDispatcher::CharTimeUs() {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    // The count is data bits plus two, plus one for parity, plus one for any stop code but one.
    // For example, 8N1 at 9600 gives 10 bits, and (10,000,000 + 9599) / 9600 rounds up to 1042 µs.
    const uint32_t bits = FLineState.ByteSize + 2u + (FLineState.Parity != NoParity ? 1u : 0u) +
                          (FLineState.StopBits != OneStopBit ? 1u : 0u);
    // This uses FLastBaud, the rate last applied through SetCommStateFix, not the state just read.
    // A zero rate yields 0 rather than a division.
    const uint32_t baud = LegacyBaud(FLastBaud);
    return baud == 0 ? 0 : (1000000u * bits + baud - 1) / baud;
}

// Lets every byte queued so far leave at the current settings: the output
// ring empties into the device, the device's own queue empties onto the
// line, and then the last characters get the time to leave the device's
// transmitter. A line that does not drain (held by flow control) is given
// twice the wire time of what was queued, and then changed all the same.
void TBaseDispatcher::WaitTxSent() {
    using namespace std::chrono;
    // This is computed once up front, so every wait below runs at the settings in force before
    // SetLine changes them.
    const uint32_t charUs = CharTimeUs();
    // This counts the output ring and the device's own queue together. The ring lock is held only
    // for the count, and the device queue is read outside it.
    auto pending = [this] {
        uint32_t ring;
        {
            std::lock_guard out(FOutputSection);
            ring = OutCountLocked();
        }
        return ring + GetComOutQueue();
    };
    uint32_t left = pending();
    // The deadline is twice the wire time of what was pending at the start, plus 100 ms. For
    // example, 500 bytes at 1042 µs give 1.042 s + 0.1 s, about 1.14 s.
    const auto deadline = steady_clock::now() + microseconds(2ull * left * charUs) + milliseconds(100);
    while (left > 0 && steady_clock::now() < deadline) {
        // Each nap is the wire time of what is left, held between 0.5 ms and 10 ms. For example, 3
        // bytes at 1042 µs sleep about 3.1 ms.
        std::this_thread::sleep_for(std::clamp(microseconds(uint64_t{left} * charUs), microseconds(500),
                                               duration_cast<microseconds>(milliseconds(10))));
        left = pending();
    }
    // Nothing handed over since the last change: nothing is left in the transmitter.
    if (!FHandedOver.exchange(false)) return;
    // 18 characters, or 36 when those are under a millisecond.
    const uint64_t x = 18ull * charUs;
    // The exchange above cleared FHandedOver, so a later call skips this wait until OutputWritten
    // hands the device more bytes. For example, at 1042 µs x is 18,756 µs. At 256000 8N1 the
    // character time is 40 µs, so x is 720 and the sleep is 1440 µs.
    std::this_thread::sleep_for(microseconds(x < 1000 ? 2 * x : x));
}

// The caller holds the data lock. Under handshake control this returns 1 and leaves the line
// alone. Otherwise FDTRState records the request even when the escape fails, and a negative result
// becomes secBadArgument.
int32_t TBaseDispatcher::SetDtrLocked(bool On) {
    if (FDTRAuto) return 1;
    const int32_t result = EscapeComFunction(On ? EscSetDtr : EscClrDtr);
    FDTRState = On;
    return result < 0 ? secBadArgument : result;
}

// The same rules apply to RTS. After HWFlowOptions has run in RS-485 mode, FRTSAuto is set, so
// this returns 1.
int32_t TBaseDispatcher::SetRtsLocked(bool On) {
    if (FRTSAuto) return 1;
    const int32_t result = EscapeComFunction(On ? EscSetRts : EscClrRts);
    FRTSState = On;
    return result < 0 ? secBadArgument : result;
}

int32_t TBaseDispatcher::SetDtr(bool On) {
    std::lock_guard lock(FDataSection);
    return SetDtrLocked(On);
}

int32_t TBaseDispatcher::SetRts(bool On) {
    std::lock_guard lock(FDataSection);
    return SetRtsLocked(On);
}

// RTS is touched only when DTR returned 0. A DTR under handshake control (1) or a failure ends the
// call with that result.
int32_t TBaseDispatcher::SetModem(bool DTR, bool RTS) {
    std::lock_guard lock(FDataSection);
    const int32_t dtr = SetDtrLocked(DTR);
    return dtr == 0 ? SetRtsLocked(RTS) : dtr;
}

// The high nibble is refreshed from the device and the low nibble of change bits is kept. The
// whole byte is returned, and then the bits outside KeepMask are cleared. A caller leaves the
// change bits it has read out of the mask.
uint8_t TBaseDispatcher::ModemStatusPrim(uint8_t KeepMask) {
    std::lock_guard lock(FDataSection);
    FModemStatus = static_cast<uint8_t>((FModemStatus & 0x0F) | (GetComModemLines() & 0xF0));
    const uint8_t result = FModemStatus;
    FModemStatus &= KeepMask;
    return result;
}

// Reads the lines and marks those that changed since the last read.
uint8_t TBaseDispatcher::UpdateModemChangeBitsLocked() {
    const uint8_t lines = GetComModemLines() & 0xF0;
    // Each line bit that differs from the stored one sets the matching low bit, and change bits
    // accumulate until ModemStatusPrim clears them. For example, stored 0x10 with lines now 0x30
    // gives changed 0x02 and stored 0x32.
    const uint8_t changed = static_cast<uint8_t>(((lines ^ FModemStatus) & 0xF0) >> 4);
    FModemStatus = static_cast<uint8_t>(lines | (FModemStatus & 0x0F) | changed);
    return lines;
}

// Only the first error in table order is returned, and all four data errors are cleared together,
// so others seen with it are not returned later. The break bit is cleared only by CheckLineBreak,
// so a lone break keeps returning 9.
uint32_t TBaseDispatcher::GetLineError() {
    std::lock_guard lock(FDataSection);
    static constexpr struct {
        uint32_t Bit, Code;
    } kOrder[] = {{LineRxOverflow, 1}, {LineOverrun, 2}, {LineParity, 3}, {LineFraming, 4}, {LineBreak, 9}};
    for (const auto& e : kOrder) {
        if (FLineErrors & e.Bit) {
            FLineErrors &= ~(LineRxOverflow | LineOverrun | LineParity | LineFraming);
            return e.Code;
        }
    }
    return 0;
}

bool TBaseDispatcher::CheckLineBreak() {
    std::lock_guard lock(FDataSection);
    const bool result = (FLineErrors & LineBreak) != 0;
    FLineErrors &= ~LineBreak;
    return result;
}

// In RS-485 mode RTS is raised before the break starts. When the break ends, RTS is dropped only
// if the output ring is empty; OutputWaiting takes the output lock while the data lock is held.
int32_t TBaseDispatcher::SetBreak(bool On) {
    std::lock_guard lock(FDataSection);
    if (On && FRS485Mode) SetRtsLocked(true);
    const int32_t result = EscapeComFunction(On ? EscSetBreak : EscClrBreak);
    if (!On && FRS485Mode && !OutputWaiting()) SetRtsLocked(false);
    return result;
}

// Each SetBreak takes the lock itself, so no lock is held across the delay. The result of raising
// the break is discarded and the result of clearing it is returned.
int32_t TBaseDispatcher::SendBreak(uint32_t Ticks, bool Yield) {
    SetBreak(true);
    DelayTicks(Ticks, Yield);
    return SetBreak(false);
}

// For example, with FInQueueSize 4096, a full level of 3072 and a resume level of 1024 pass, while
// a resume level above the full level fails.
bool TBaseDispatcher::CheckFlowArgs(uint32_t BufferFull, uint32_t BufferResume) const {
    return BufferFull >= BufferResume && BufferFull <= FInQueueSize;
}

// Every hardware flow setting is reset first, so options left out are turned off. A line without
// handshake keeps its remembered level. RS-485 mode puts RTS into toggle mode whatever the options
// say.
int32_t TBaseDispatcher::HWFlowOptions(uint32_t BufferFull, uint32_t BufferResume, uint32_t Options) {
    std::lock_guard lock(FDataSection);
    if (!CheckFlowArgs(BufferFull, BufferResume)) return secBadArgument;
    GetComState(FLineState);
    FLineState.DtrControl = DtrControlDisable;
    FLineState.RtsControl = RtsControlDisable;
    FLineState.OutxCtsFlow = FLineState.OutxDsrFlow = false;
    FDTRAuto = FRTSAuto = false;
    if (Options & HwfUseDTR) {
        FLineState.DtrControl = DtrControlHandshake;
        FDTRAuto = true;
    } else if (FDTRState) {
        FLineState.DtrControl = DtrControlEnable;
    }
    if (Options & HwfUseRTS) {
        FLineState.RtsControl = RtsControlHandshake;
        FRTSAuto = true;
    } else if (FRTSState) {
        FLineState.RtsControl = RtsControlEnable;
    }
    if (FRS485Mode) {
        FLineState.RtsControl = RtsControlToggle;
        FRTSAuto = true;
    }
    // The stored limit is the full level taken away from FInQueueSize, cut to 16 bits;
    // GetFlowOptions reverses this. For example, 4096 - 3072 = 1024.
    FLineState.XoffLim = static_cast<uint16_t>(FInQueueSize - BufferFull);
    FLineState.XonLim = static_cast<uint16_t>(BufferResume);
    FLineState.OutxDsrFlow = (Options & HwfRequireDSR) != 0;
    FLineState.OutxCtsFlow = (Options & HwfRequireCTS) != 0;
    return SetCommStateFix(FLineState);
}

// The state is Off unless DTR or RTS is in handshake mode. Otherwise a DSR hold is reported ahead
// of a CTS hold.
int TBaseDispatcher::HWFlowState() {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    if (FLineState.DtrControl != DtrControlHandshake && FLineState.RtsControl != RtsControlHandshake)
        return FlowOff;
    RefreshStatusLocked();
    if (FComStatus.DsrHold) return FlowHoldDSR;
    if (FComStatus.CtsHold) return FlowHoldCTS;
    return FlowOn;
}

// This only switches directions on, never off. Thresholds change only with SwfReceive. The
// characters are reset to the fixed pair below whenever either direction is named, replacing a
// pair set earlier by SWFlowChars.
int32_t TBaseDispatcher::SWFlowEnable(uint32_t BufferFull, uint32_t BufferResume, uint32_t Options) {
    std::lock_guard lock(FDataSection);
    if (!CheckFlowArgs(BufferFull, BufferResume)) return secBadArgument;
    GetComState(FLineState);
    if (Options & SwfReceive) {
        FLineState.InX = true;
        FLineState.XoffLim = static_cast<uint16_t>(FInQueueSize - BufferFull);
        FLineState.XonLim = static_cast<uint16_t>(BufferResume);
    }
    if (Options & SwfTransmit) FLineState.OutX = true;
    if (Options & (SwfReceive | SwfTransmit)) {
        FLineState.XonChar = 17;
        FLineState.XoffChar = 19;
    }
    return SetCommStateFix(FLineState);
}

// Both directions go off. The characters and thresholds are left as they are.
int32_t TBaseDispatcher::SWFlowDisable() {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    FLineState.InX = FLineState.OutX = false;
    return SetCommStateFix(FLineState);
}

int TBaseDispatcher::SWFlowState() {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    if (!FLineState.InX && !FLineState.OutX) return FlowOff;
    RefreshStatusLocked();
    // Both holds together are checked first, so each single state means the other is absent.
    if (FComStatus.XoffHold && FComStatus.XoffSent) return FlowXoffBoth;
    if (FComStatus.XoffHold) return FlowXoffHeld;
    if (FComStatus.XoffSent) return FlowXoffSent;
    return FlowOn;
}

// The characters change without turning flow control on.
int32_t TBaseDispatcher::SWFlowChars(uint8_t OnChar, uint8_t OffChar) {
    std::lock_guard lock(FDataSection);
    GetComState(FLineState);
    FLineState.XonChar = OnChar;
    FLineState.XoffChar = OffChar;
    return SetCommStateFix(FLineState);
}

// The options are rebuilt from the device's state, so they show what the device holds. The fields
// are filled even when GetComState fails, and its result is returned.
int32_t TBaseDispatcher::GetFlowOptions(uint32_t& HWOpts, uint32_t& SWOpts, uint32_t& BufferFull,
                                        uint32_t& BufferResume, uint8_t& OnChar, uint8_t& OffChar) {
    std::lock_guard lock(FDataSection);
    const int32_t result = GetComState(FLineState);
    HWOpts = (FLineState.DtrControl == DtrControlHandshake ? HwfUseDTR : 0) |
             (FLineState.RtsControl == RtsControlHandshake ? HwfUseRTS : 0) |
             (FLineState.OutxDsrFlow ? HwfRequireDSR : 0) | (FLineState.OutxCtsFlow ? HwfRequireCTS : 0);
    SWOpts = (FLineState.OutX ? SwfTransmit : 0) | (FLineState.InX ? SwfReceive : 0);
    BufferFull = FInQueueSize - FLineState.XoffLim;
    BufferResume = FLineState.XonLim;
    OnChar = FLineState.XonChar;
    OffChar = FLineState.XoffChar;
    return result;
}
