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
    return FDevice.Fd();
}

int32_t TPosixDispatcher::CloseCom() {
    if (!DispatcherRunning()) {
        FDevice.Close();
    } else if (!InHandler()) {
        // The threads still use the descriptor: it is closed once they are joined.
        AskThreadsToStop();
    } else {
        // From a handler: the thread whose pass delivers it waits for this
        // one (or is this one) and touches the device no more, so once the
        // other two have ended the device is let go at once and the handler
        // may open it anew. The dispatch thread finishes the close.
        AskThreadsToStop();
        std::lock_guard stop(FStopLock);
        if (FOutThread.joinable()) FOutThread.join();
        if (FComThread.joinable() && FComThread.get_id() != FPassOwner.load()) FComThread.join();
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

uint32_t TPosixDispatcher::GetComOutQueue() { return FDevice.OutputQueued(); }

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

// What the device takes at once is written here, without waking the output
// thread; the output thread sends the rest.
void TPosixDispatcher::StartOutput() {
    if (std::unique_lock write(FWriteLock, std::try_to_lock); write.owns_lock()) WriteLocked();
    if (OutputWaiting()) FOutWake.Signal();
}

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

void TPosixDispatcher::AskThreadsToStop() {
    FKillThreads = true;
    FComWake.Signal();
    FOutWake.Signal();
    FGeneral.Set();
    {
        std::lock_guard lock(FPassLock);
    }
    FPassFree.notify_all();
}

// Called by the user-interface thread, or by the dispatch thread when a
// handler closed the port. No lock is held while waiting for the dispatch
// thread: it may be on its way here itself.
void TPosixDispatcher::StopDispatcher() {
    AskThreadsToStop();
    {
        std::lock_guard stop(FStopLock);
        for (std::thread* t : {&FComThread, &FOutThread})
            if (t->joinable()) t->join();
    }
    if (FDispThread.joinable() && !OnDispatchThread()) FDispThread.join();
    std::lock_guard stop(FStopLock);
    FDevice.Close();
}

void TPosixDispatcher::ThreadGone(bool Dispatch) {
    if (Dispatch && FDonePrimPending) DonePortPrim();
    if (--FThreadCount == 0) FDispatcherRunning = false;
}

// One pass at a time on a port, so that no two notifications are ever
// delivered at once; false when the ring filled up before the device was
// empty. No lock is held while the pass runs its handlers.
bool TPosixDispatcher::ExclusivePass() {
    {
        std::unique_lock lock(FPassLock);
        FPassFree.wait(lock, [this] { return !FPassBusy || FKillThreads; });
        if (FKillThreads || FClosePending) return true;
        FPassBusy = true;
        FPassOwner = std::this_thread::get_id();
    }
    const bool drained = DispatchPass();
    {
        std::lock_guard lock(FPassLock);
        FPassBusy = false;
        FPassOwner = std::thread::id();
    }
    FPassFree.notify_all();
    return drained;
}

// Waits for line events and runs the pass for them at once. With the
// receive ring full the bytes wait in the device until the reader has made
// room; a pass that left bytes there is followed by another as soon as there
// is. A line whose far side is gone reports a hang-up for ever: the thread
// then ends, as on a failed wait, and the dispatch thread tells the owner,
// who closes the port the usual way.
void TPosixDispatcher::ComThread() {
    bool drained = true;
    while (!FKillThreads && !FClosePending) {
        const bool full = InRingFull();
        if (drained || full) {
            pollfd fds[2] = {{FComWake.Fd(), POLLIN, 0}, {FDevice.Fd(), static_cast<short>(full ? 0 : POLLIN), 0}};
            const int n = poll(fds, 2, full ? static_cast<int>(kDispatchPeriod.count()) : -1);
            if (FKillThreads) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents) FComWake.Drain();
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
            if (!(fds[1].revents & POLLIN)) continue;
        }
        drained = ExclusivePass();
        if (FDevice.HungUp()) break;
    }
    if (!FKillThreads && !FClosePending) {
        DeviceGone();
        FGeneral.Set();
    }
    ThreadGone(false);
}

// The pass at least every 50 ms, for the timers; a close that a handler
// asked for is finished here.
void TPosixDispatcher::DispThread() {
    FDispThreadId = std::this_thread::get_id();
    while (!FKillThreads && !FClosePending) {
        FGeneral.Wait(kDispatchPeriod);
        if (FKillThreads) break;
        ExclusivePass();
    }
    const bool closedByHandler = FClosePending;
    if (closedByHandler) {
        // The handler that closed may still be running in the other thread's pass.
        std::unique_lock lock(FPassLock);
        FPassFree.wait(lock, [this] { return !FPassBusy; });
    }
    FDonePrimPending = closedByHandler;
    ThreadGone(true);
    if (closedByHandler) CloseFinished();
    // Handed over by Release: this thread is the last to use it.
    if (std::unique_ptr<TBaseDispatcher> self = TakeSelf()) {
        FDispThread.detach();
        return;
    }
    FDispThreadId = std::thread::id();
}

// Writes what the ring holds while the device takes it; false when the
// device is full. The caller holds FWriteLock.
bool TPosixDispatcher::WriteLocked() {
    for (;;) {
        const std::span<const uint8_t> pending = PendingOutput();
        if (pending.empty()) return true;
        uint32_t err;
        const long n = FDevice.Write(pending.data(), pending.size(), &err);
        if (n == 0) return false;
        // A failed write drops its bytes.
        OutputWritten(n > 0 ? static_cast<uint32_t>(n) : static_cast<uint32_t>(pending.size()));
    }
}

void TPosixDispatcher::OutThread() {
    while (!FKillThreads) {
        if (!OutputWaiting()) {
            pollfd wake{FOutWake.Fd(), POLLIN, 0};
            poll(&wake, 1, -1);
            FOutWake.Drain();
            continue;
        }
        bool full;
        {
            std::lock_guard write(FWriteLock);
            full = !WriteLocked();
        }
        if (full) {
            // The device is full: wait until it takes more, or for a stop.
            pollfd fds[2] = {{FOutWake.Fd(), POLLIN, 0}, {FDevice.Fd(), POLLOUT, 0}};
            poll(fds, 2, -1);
            if (fds[0].revents) FOutWake.Drain();
        }
    }
    ThreadGone(false);
}
