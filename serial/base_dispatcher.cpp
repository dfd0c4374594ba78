/*
 * Opens and closes the port and holds the lock-guarded setters for options, user pointers, RS-485
 * and event-busy state. InitPort opens, sets up and purges the device, resets both rings and the
 * line and modem state, applies the line settings, and starts the threads last. Every failure
 * after the open unwinds through DonePort. Closing has two halves: DonePort lets the device go,
 * and DonePortPrim stops the threads and frees the rings. When a handler closes its own port,
 * DonePortPrim is left to the dispatch thread.
 */
#include "serial/base_dispatcher.h"

#include <algorithm>

#include "serial/error_codes.h"
#include "serial/port_list.h"

TBaseDispatcher::TBaseDispatcher(TComponent* AOwner) : FOwner(AOwner), FPortIndex(PortList().Add(this)) {}

TBaseDispatcher::~TBaseDispatcher() { PortList().Remove(FPortIndex); }

int32_t TBaseDispatcher::InitPort(const std::string& PortName, uint32_t Baud, uint32_t Parity,
                                  uint32_t DataBits, uint32_t StopBits, uint32_t InSize, uint32_t OutSize,
                                  uint32_t Options) {
    {
        std::lock_guard lock(FDataSection);
        FEventBusy = false;
        FHandlersDeleted = false;
    }
    FClosePending = false;
    FDeviceGone = false;
    FDeviceGoneTold = false;

    const int32_t handle = OpenCom(PortName, InSize, OutSize);
    // The handle is stored even when negative, so DonePort then skips the flushes and CloseCom.
    FPortHandle = handle;
    if (handle < 0) {
        DonePort();
        return handle;
    }
    if (const int32_t setup = SetupCom(InSize, OutSize); setup != 0) {
        DonePort();
        return setup;
    }
    // What came while the port was closed (a late answer, noise) belongs
    // to no conversation of this open.
    if (const int32_t purge = FlushCom(1); purge != 0) {
        DonePort();
        return purge;
    }

    {
        std::lock_guard in(FInputSection);
        // The receive ring has the fixed InRingSize of 8192 bytes, while the output ring takes
        // OutSize.
        FInRing.assign(InRingSize, 0);
        FInWritten = FInTaken = 0;
        FNotifyReading = false;
        FReadOffset = FMaxReadOffset = 0;
        FScanned = FLastAvail = 0;
    }
    {
        std::lock_guard out(FOutputSection);
        FOutRing.assign(OutSize, 0);
        FOutHead = FOutTail = 0;
        FOutRingFull = false;
    }
    FHandedOver = false;
    {
        std::lock_guard lock(FDataSection);
        FInQueueSize = InSize;
        FOutQueueSize = OutSize;
        FLineErrors = 0;
        FOutSent = false;
        FRS485Mode = false;
        FBaseAddress = 0;
        GetComState(FLineState);
        FDTRAuto = (Options & OptDtrAuto) != 0;
        // With an auto option the line stays as the device has it. Otherwise OptDtrOn and OptRtsOn
        // drive it.
        if (!FDTRAuto) SetDtrLocked((Options & OptDtrOn) != 0);
        FRTSAuto = (Options & OptRtsAuto) != 0;
        if (!FRTSAuto) SetRtsLocked((Options & OptRtsOn) != 0);
        FStatusHit = false;
        FModemStatus = 0;
    }
    RemoveAllTriggers();
    GetModemStatus();

    // The rate any drain wait is figured at until the first line change.
    {
        std::lock_guard lock(FDataSection);
        FLastBaud = 115200;
    }
    const int32_t line = SetLine(Baud, Parity, DataBits, StopBits);
    if (line != 0) {
        DonePort();
        return line;
    }

    RefreshStatus();
    AbortTracing();
    AbortDispatchLogging();
    {
        std::lock_guard lock(FDataSection);
        FTimeBase = LayerTimeGetTime();
    }
    // The threads start only after every ring and field is set, so the first pass sees a finished
    // port.
    StartDispatcher();
    return 0;
}

void TBaseDispatcher::DonePort() {
    // A handler that closes its own port: the device goes at once (CloseCom
    // sees the same), and the dispatch thread finishes the close.
    if (InHandler()) FClosePending = true;
    if (FPortHandle >= 0) {
        FlushOutBuffer();
        FlushInBuffer();
        CloseCom();
    }
    // With the close pending, the dispatch thread runs DonePortPrim later. Calling it here would
    // stop the threads from inside one of them.
    if (!FClosePending) DonePortPrim();
}

void TBaseDispatcher::SetCloseFinished(std::function<void()> Done) { FCloseFinished = std::move(Done); }

void TBaseDispatcher::CloseFinished() {
    if (FCloseFinished) FCloseFinished();
}

void TBaseDispatcher::Release(std::unique_ptr<TBaseDispatcher> D) {
    if (!D) return;
    // Off this port's handler and dispatch threads, the dispatcher is freed at once and its
    // destructor does the close.
    if (!D->InHandler() && !D->OnDispatchThread()) {
        D.reset();
        return;
    }
    if (!D->ClosePending()) D->DonePort();
    TBaseDispatcher* d = D.get();
    // The object now owns itself until its dispatch thread takes it back with TakeSelf as it ends.
    d->FSelf = std::move(D);
}

void TBaseDispatcher::DonePortPrim() {
    FDonePrimPending = false;
    // Never hold a lock while the threads end: they take the same locks.
    StopDispatcher();
    // The rings are freed only after the threads have stopped, so no pass fills them afterwards.
    ReleaseRings();
}

void TBaseDispatcher::ReleaseRings() {
    {
        std::lock_guard in(FInputSection);
        FInRing.clear();
        FInRing.shrink_to_fit();
        FInWritten = FInTaken = 0;
        FReadOffset = 0;
    }
    std::lock_guard out(FOutputSection);
    FOutRing.clear();
    FOutRing.shrink_to_fit();
    FOutHead = FOutTail = 0;
    FOutRingFull = false;
}

void TBaseDispatcher::BufferSizes(uint32_t& InSize, uint32_t& OutSize) const {
    InSize = FInQueueSize;
    OutSize = FOutQueueSize;
}

void TBaseDispatcher::RefreshStatus() {
    std::lock_guard lock(FDataSection);
    RefreshStatusLocked();
}

void TBaseDispatcher::RefreshStatusLocked() {
    // Only the low five error bits are kept, ORed in so errors from earlier refreshes stay set.
    FLineErrors |= GetComError(FComStatus) & 0x1F;
    // Lock order is FDataSection, then FOutputSection. Callers hold the first.
    std::lock_guard out(FOutputSection);
    FComStatus.OutQue = OutCountLocked();
}

void TBaseDispatcher::OptionsOn(uint32_t Flags) {
    std::lock_guard lock(FDataSection);
    FOptionFlags |= Flags;
}

void TBaseDispatcher::OptionsOff(uint32_t Flags) {
    std::lock_guard lock(FDataSection);
    FOptionFlags &= ~Flags;
}

bool TBaseDispatcher::OptionsAreOn(uint32_t Flags) {
    std::lock_guard lock(FDataSection);
    // True only when every bit asked for is set. With options 0x1, Flags 0x3 gives false, and
    // Flags 0 gives true.
    return (FOptionFlags & Flags) == Flags;
}

int32_t TBaseDispatcher::SetDataPointer(void* P, uint32_t Index) {
    // Index is 1-based: 1 to 3 pick the slots, and 0 or 4 give secBadArgument.
    if (Index < 1 || Index > 3) return secBadArgument;
    std::lock_guard lock(FDataSection);
    FDataPointers[Index - 1] = P;
    return 0;
}

int32_t TBaseDispatcher::GetDataPointer(void*& P, uint32_t Index) {
    if (Index < 1 || Index > 3) return secBadArgument;
    std::lock_guard lock(FDataSection);
    P = FDataPointers[Index - 1];
    return 0;
}

void TBaseDispatcher::SetRS485Mode(bool On) {
    std::lock_guard lock(FDataSection);
    FRS485Mode = On;
}

void TBaseDispatcher::SetBaseAddress(uint16_t Address) {
    std::lock_guard lock(FDataSection);
    FBaseAddress = Address;
}

uint16_t TBaseDispatcher::GetBaseAddress() {
    std::lock_guard lock(FDataSection);
    return FBaseAddress;
}

void TBaseDispatcher::SetEventBusy(bool& WasOn, bool SetOn) {
    std::lock_guard lock(FDataSection);
    // Read and set happen under one lock, so two callers cannot both see false and both claim
    // busy.
    WasOn = FEventBusy;
    FEventBusy = SetOn;
}

bool TBaseDispatcher::EventBusy() {
    std::lock_guard lock(FDataSection);
    return FEventBusy;
}

void TBaseDispatcher::SetThreadBoost(uint8_t Boost) {
    std::lock_guard lock(FDataSection);
    FThreadBoost = Boost;
}
