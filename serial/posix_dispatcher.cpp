#include "serial/posix_dispatcher.h"

#include <poll.h>
#include <sched.h>

#include "serial/error_codes.h"
#include "serial/exceptions.h"

namespace {
// The dispatch thread looks at the timers at least this often.
constexpr auto kDispatchPeriod = std::chrono::milliseconds(50);

int32_t Negated(uint32_t SystemError) { return -static_cast<int32_t>(SystemError); }

SerialLineSettings ToDevice(const TLineState& S) {
    SerialLineSettings d;
    d.BaudRate = LegacyBaud(S.BaudRate);
    d.DataBits = S.ByteSize;
    d.Parity = S.Parity;
    d.StopBits = S.StopBits;
    d.RtsCtsFlow = S.OutxCtsFlow || S.RtsControl == RtsControlHandshake;
    d.XonXoffOutput = S.OutX;
    d.XonXoffInput = S.InX;
    d.XonChar = S.XonChar;
    d.XoffChar = S.XoffChar;
    return d;
}
}  // namespace

TPosixDispatcher::TPosixDispatcher(TComponent* AOwner) : TBaseDispatcher(AOwner) {}

TPosixDispatcher::~TPosixDispatcher() {
    if (PortHandle() >= 0 && !ClosePending()) DonePort();
    StopDispatcher();
}

int32_t TPosixDispatcher::OpenCom(const std::string& Name, uint32_t, uint32_t) {
    if (!FComWake.Valid() || !FOutWake.Valid()) return secOutOfMemory;
    if (const uint32_t err = FDevice.Open(Name); err != 0) return Negated(err);
    FLastCounts = {};
    FDevice.ErrorCounts(FLastCounts);
    FLastLines = FDevice.ModemLines();
    return FDevice.Fd();
}

int32_t TPosixDispatcher::CloseCom() {
    // The threads still use the descriptor: it is closed once they are joined.
    if (DispatcherRunning()) {
        FKillThreads = true;
        FComWake.Signal();
        FComDone.Set();
    } else {
        FDevice.Close();
    }
    FPortHandle = -1;
    return 0;
}

int32_t TPosixDispatcher::SetupCom(uint32_t, uint32_t) { return 0; }

int32_t TPosixDispatcher::EscapeComFunction(int Func) {
    switch (Func) {
    case EscSetDtr:
    case EscClrDtr:
        FDevice.SetDtr(Func == EscSetDtr);
        break;
    case EscSetRts:
    case EscClrRts:
        FDevice.SetRts(Func == EscSetRts);
        break;
    case EscSetBreak:
    case EscClrBreak:
        FDevice.SetBreak(Func == EscSetBreak);
        break;
    }
    return 0;
}

int32_t TPosixDispatcher::FlushCom(int Queue) {
    uint32_t err;
    if (Queue == 0) {
        std::lock_guard write(FWriteLock);
        ClearOutputRing();
        err = FDevice.PurgeOutput();
    } else {
        err = FDevice.PurgeInput();
    }
    return Negated(err);
}

uint32_t TPosixDispatcher::GetComError(TComStat& Stat) {
    Stat.InQue = FDevice.InputQueued();
    LineErrorCounts now;
    if (FDevice.ErrorCounts(now) != 0) return 0;
    uint32_t bits = 0;
    if (now.BufferOverrun != FLastCounts.BufferOverrun) bits |= LineRxOverflow;
    if (now.Overrun != FLastCounts.Overrun) bits |= LineOverrun;
    if (now.Parity != FLastCounts.Parity) bits |= LineParity;
    if (now.Framing != FLastCounts.Framing) bits |= LineFraming;
    if (now.Break != FLastCounts.Break) bits |= LineBreak;
    FLastCounts = now;
    return bits;
}

// What the device keeps comes from it; the rest is our last image.
int32_t TPosixDispatcher::GetComState(TLineState& State) {
    SerialLineSettings d;
    if (FDevice.Query(d) != 0) return -1;
    State = FLastState;
    State.BaudRate = d.BaudRate;
    State.ByteSize = d.DataBits;
    State.Parity = d.Parity;
    State.StopBits = d.StopBits;
    State.OutX = d.XonXoffOutput;
    State.InX = d.XonXoffInput;
    State.XonChar = d.XonChar;
    State.XoffChar = d.XoffChar;
    return 0;
}

int32_t TPosixDispatcher::SetComState(const TLineState& State) {
    if (const uint32_t err = FDevice.Apply(ToDevice(State)); err != 0) return Negated(err);
    FLastState = State;
    return 0;
}

int32_t TPosixDispatcher::ReadCom(uint8_t* Buf, uint32_t Size) {
    uint32_t err;
    const long n = FDevice.Read(Buf, Size, &err);
    return n > 0 ? static_cast<int32_t>(n) : 0;
}

void TPosixDispatcher::StartOutput() { FOutWake.Signal(); }

uint8_t TPosixDispatcher::GetComModemLines() { return FDevice.ModemLines(); }

int32_t TPosixDispatcher::ProcessCommunications() {
    sched_yield();
    return 0;
}

void TPosixDispatcher::StartDispatcher() {
    {
        std::lock_guard lock(FDataSection);
        if (DispatcherRunning()) throw Exception("Dispatcher already started");
        FDispatcherRunning = true;
        FKillThreads = false;
        FThreadCount = 3;
    }
    // A dispatch thread that finished a close of its own may still be ending.
    if (FDispThread.joinable()) FDispThread.join();
    FComThread = std::thread(&TPosixDispatcher::ComThread, this);
    FDispThread = std::thread(&TPosixDispatcher::DispThread, this);
    FOutThread = std::thread(&TPosixDispatcher::OutThread, this);
}

// Called by the user-interface thread, or by the dispatch thread when a
// handler closed the port. No lock is held while waiting for the dispatch
// thread: it may be on its way here itself.
void TPosixDispatcher::StopDispatcher() {
    FKillThreads = true;
    FComWake.Signal();
    FOutWake.Signal();
    FGeneral.Set();
    FComDone.Set();
    {
        std::lock_guard stop(FStopLock);
        for (std::thread* t : {&FComThread, &FOutThread})
            if (t->joinable()) t->join();
    }
    if (FDispThread.joinable() && FDispThread.get_id() != std::this_thread::get_id()) FDispThread.join();
    std::lock_guard stop(FStopLock);
    FDevice.Close();
}

void TPosixDispatcher::ThreadGone(bool Dispatch) {
    if (Dispatch && FDonePrimPending) DonePortPrim();
    if (--FThreadCount == 0) FDispatcherRunning = false;
}

// Waits for line events and hands each to the dispatch thread. A line whose
// far side is gone reports a hang-up for ever: the thread then ends, as on
// a failed wait, and the port is closed the usual way.
void TPosixDispatcher::ComThread() {
    while (!FKillThreads) {
        // With the receive ring full the bytes wait in the device; the
        // dispatch thread's next pass takes them once there is room.
        const bool full = InRingFull();
        pollfd fds[2] = {{FComWake.Fd(), POLLIN, 0}, {FDevice.Fd(), static_cast<short>(full ? 0 : POLLIN), 0}};
        const int n = poll(fds, 2, full ? static_cast<int>(kDispatchPeriod.count()) : -1);
        if (FKillThreads) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) FComWake.Drain();
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        if (fds[1].revents & POLLIN) {
            FGeneral.Set();
            while (!FComDone.Wait(kDispatchPeriod) && !FKillThreads) {
            }
        }
    }
    ThreadGone(false);
}

void TPosixDispatcher::DispThread() {
    do {
        FGeneral.Wait(kDispatchPeriod);
        if (FKillThreads) break;
        ComEventPass();
        IdlePass();
    } while (!FKillThreads && !FClosePending);
    FDonePrimPending = FClosePending.load();
    ThreadGone(true);
}

void TPosixDispatcher::RunStatusChecks() {
    while (!FClosePending && CheckStatusTriggers()) {
    }
}

void TPosixDispatcher::ComEventPass() {
    const uint8_t lines = FDevice.ModemLines();
    if (lines != FLastLines) {
        FLastLines = lines;
        UpdateModemChangeBits();
        if (!EventBusy()) RunStatusChecks();
    }
    ExtractData();
    if (!EventBusy()) {
        GetModemStatus();
        RunStatusChecks();
        while (!FClosePending && CheckReceiveTriggers()) {
        }
    }
    ResetStatusHits();
    FComDone.Set();
}

void TPosixDispatcher::IdlePass() {
    if (FClosePending || EventBusy()) return;
    while (!FClosePending && (CheckStatusTriggers() || CheckTimerTriggers())) {
    }
    ResetStatusHits();
}

// Writes what the ring holds; false when the device takes nothing now.
bool TPosixDispatcher::WriteSome() {
    std::lock_guard write(FWriteLock);
    const std::span<const uint8_t> pending = PendingOutput();
    if (pending.empty()) return true;
    uint32_t err;
    const long n = FDevice.Write(pending.data(), pending.size(), &err);
    if (n == 0) return false;
    // A failed write drops its bytes.
    OutputWritten(n > 0 ? static_cast<uint32_t>(n) : static_cast<uint32_t>(pending.size()));
    return true;
}

void TPosixDispatcher::OutThread() {
    while (!FKillThreads) {
        if (!OutputWaiting()) {
            pollfd wake{FOutWake.Fd(), POLLIN, 0};
            poll(&wake, 1, -1);
            FOutWake.Drain();
            continue;
        }
        if (!WriteSome()) {
            // The device is full: wait until it takes more, or for a stop.
            pollfd fds[2] = {{FOutWake.Fd(), POLLIN, 0}, {FDevice.Fd(), POLLOUT, 0}};
            poll(fds, 2, -1);
            if (fds[0].revents) FOutWake.Drain();
        }
    }
    ThreadGone(false);
}
