// Trigger handlers, notification delivery and the trigger checks that the
// dispatch thread runs after every pass.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "serial/base_dispatcher.h"
#include "platform/ui_runner.h"

namespace {
// How often a wait for a handler looks whether the port is stopping.
constexpr auto kHandlerPoll = std::chrono::milliseconds(50);

// One byte against one pattern; partial matches run in parallel slots.
bool MatchStep(TDataTrigger& T, uint8_t C) {
    if (T.IgnoreCase) C = static_cast<uint8_t>(std::toupper(C));
    bool startSeen = false;
    bool process = true;
    for (uint32_t k = 0; k < T.Length; ++k) {
        if (process) {
            uint32_t& state = T.MatchState[k];
            if (T.Pattern[state] != C) {
                state = T.Pattern[0] == C ? 1 : 0;
                if (state == 1) startSeen = true;
            } else if (state == T.Length - 1) {
                T.MatchState.fill(0);
                return true;
            } else {
                ++state;
            }
            if (state == 1) startSeen = true;
        }
        if (k + 1 == T.Length) break;
        const uint32_t next = T.MatchState[k + 1];
        process = startSeen ? next != 0 : (next != 0 || T.Pattern[0] == C);
    }
    return false;
}
}  // namespace

void TBaseDispatcher::UpdateHandlerFlags(int FlagUpdate) {
    std::lock_guard lock(FDataSection);
    UpdateHandlerFlagsLocked(FlagUpdate);
}

// A single registered window (the component's own) is served only once
// the component asks for it.
void TBaseDispatcher::UpdateHandlerFlagsLocked(int FlagUpdate) {
    const bool any = FWndHandlers.size() >= 2 || !FProcHandlers.empty() || !FEventHandlers.empty();
    switch (FlagUpdate) {
    case 1:
        FWindowAlways = FServiceNeeded = true;
        break;
    case 2:
        FWindowAlways = false;
        FServiceNeeded = any;
        break;
    default:
        FServiceNeeded = any || FWindowAlways;
    }
}

void TBaseDispatcher::RegisterWndTriggerHandler(TTriggerWindow* Window) {
    std::lock_guard lock(FDataSection);
    FWndHandlers.push_back({Window, false});
    FServiceNeeded = true;
    FLog.AddDispatchEntry(TDispatchType::HandlerAlloc, TDispatchSubType::Window, GetDispatchTime(),
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Window)));
}

void TBaseDispatcher::RegisterProcTriggerHandler(TTriggerProc Proc) {
    std::lock_guard lock(FDataSection);
    FProcHandlers.push_back({Proc, false});
    FServiceNeeded = true;
    FLog.AddDispatchEntry(TDispatchType::HandlerAlloc, TDispatchSubType::Procedure, GetDispatchTime(), 0);
}

void TBaseDispatcher::RegisterEventTriggerHandler(TTriggerMethod Method) {
    std::lock_guard lock(FDataSection);
    FEventHandlers.push_back({Method, false, false});
    FServiceNeeded = true;
    FLog.AddDispatchEntry(TDispatchType::HandlerAlloc, TDispatchSubType::Method, GetDispatchTime(), 0);
}

void TBaseDispatcher::RegisterSyncEventTriggerHandler(TTriggerMethod Method) {
    std::lock_guard lock(FDataSection);
    FEventHandlers.push_back({Method, false, true});
    FServiceNeeded = true;
    FLog.AddDispatchEntry(TDispatchType::HandlerAlloc, TDispatchSubType::Method, GetDispatchTime(), 1);
}

namespace {
// During a notification a removed handler is only marked; it is freed when
// the notification ends, so the lists never shift under a delivery.
template <class List, class Matches>
bool RemoveHandler(List& Handlers, Matches M, bool Busy, bool& Deleted) {
    auto it = std::find_if(Handlers.begin(), Handlers.end(), M);
    if (it == Handlers.end()) return false;
    if (Busy) {
        it->Deleted = true;
        Deleted = true;
    } else {
        Handlers.erase(it);
    }
    return true;
}
}  // namespace

void TBaseDispatcher::DeregisterWndTriggerHandler(TTriggerWindow* Window) {
    std::lock_guard lock(FDataSection);
    if (RemoveHandler(FWndHandlers, [Window](const TWndHandler& h) { return h.Window == Window && !h.Deleted; },
                      FEventBusy, FHandlersDeleted))
        FLog.AddDispatchEntry(TDispatchType::HandlerDispose, TDispatchSubType::Window, GetDispatchTime(),
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Window)));
    UpdateHandlerFlagsLocked(0);
}

void TBaseDispatcher::DeregisterProcTriggerHandler(TTriggerProc Proc) {
    std::lock_guard lock(FDataSection);
    if (RemoveHandler(FProcHandlers, [Proc](const TProcHandler& h) { return h.Proc == Proc && !h.Deleted; },
                      FEventBusy, FHandlersDeleted))
        FLog.AddDispatchEntry(TDispatchType::HandlerDispose, TDispatchSubType::Procedure, GetDispatchTime(), 0);
    UpdateHandlerFlagsLocked(0);
}

void TBaseDispatcher::DeregisterEventTriggerHandler(TTriggerMethod Method) {
    std::lock_guard lock(FDataSection);
    if (RemoveHandler(FEventHandlers,
                      [Method](const TEventHandler& h) { return h.Method == Method && !h.Deleted; }, FEventBusy,
                      FHandlersDeleted))
        FLog.AddDispatchEntry(TDispatchType::HandlerDispose, TDispatchSubType::Method, GetDispatchTime(), 0);
    UpdateHandlerFlagsLocked(0);
}

void TBaseDispatcher::PurgeDeletedHandlersLocked() {
    std::erase_if(FWndHandlers, [](const TWndHandler& h) { return h.Deleted; });
    std::erase_if(FProcHandlers, [](const TProcHandler& h) { return h.Deleted; });
    std::erase_if(FEventHandlers, [](const TEventHandler& h) { return h.Deleted; });
    FHandlersDeleted = false;
    UpdateHandlerFlagsLocked(0);
}

// Waits until work handed to the user-interface thread has run, however
// long it takes: nothing new may be delivered and the read position must
// hold until the handler is done. A stopping port drops work that has not
// started.
static void WaitForDelivery(TDelivery& D, const std::atomic<bool>& Kill) {
    while (!D.WaitFor(kHandlerPoll))
        if (Kill && D.DropIfQueued()) return;
}

// After each handler: the most any handler read is what the ring gives up;
// false when the port was closed from inside the handler.
bool TBaseDispatcher::AfterHandler() {
    if (FClosePending) return false;
    std::lock_guard in(FInputSection);
    FMaxReadOffset = std::max(FMaxReadOffset, FReadOffset);
    return true;
}

// Marks the calling thread as the one inside a handler while it runs.
template <class Call>
void TBaseDispatcher::RunHandler(Call C) {
    FHandlerThread = std::this_thread::get_id();
    C();
    FHandlerThread = std::thread::id();
}

bool TBaseDispatcher::DeliverToHandlers(uint32_t Msg, uint32_t TriggerHandle, int32_t lParam) {
    auto startHandler = [this] {
        std::lock_guard in(FInputSection);
        FReadOffset = 0;
    };
    for (size_t i = 0;; ++i) {
        TEventHandler h;
        {
            std::lock_guard lock(FDataSection);
            if (i >= FEventHandlers.size()) break;
            h = FEventHandlers[i];
        }
        if (h.Deleted) continue;
        startHandler();
        auto call = [this, h, Msg, TriggerHandle, lParam] {
            RunHandler([&] { h.Method.Code(h.Method.Object, Msg, TriggerHandle, lParam); });
        };
        if (h.Synchronized)
            WaitForDelivery(*RunOnUiThread(call), FKillThreads);
        else
            call();
        if (!AfterHandler()) return false;
    }
    for (size_t i = 0;; ++i) {
        TProcHandler h;
        {
            std::lock_guard lock(FDataSection);
            if (i >= FProcHandlers.size()) break;
            h = FProcHandlers[i];
        }
        if (h.Deleted || !h.Proc) continue;
        startHandler();
        RunHandler([&] { h.Proc(Msg, TriggerHandle, lParam); });
        if (!AfterHandler()) return false;
    }
    for (size_t i = 0;; ++i) {
        TWndHandler h;
        {
            std::lock_guard lock(FDataSection);
            if (i >= FWndHandlers.size() || (FWndHandlers.size() < 2 && !FWindowAlways)) break;
            h = FWndHandlers[i];
        }
        if (h.Deleted) continue;
        startHandler();
        auto d = RunOnUiThread([this, w = h.Window, Msg, TriggerHandle, lParam] {
            RunHandler([&] { w->WindowProc(Msg, TriggerHandle, lParam); });
        });
        WaitForDelivery(*d, FKillThreads);
        if (!AfterHandler()) return false;
    }
    return true;
}

bool TBaseDispatcher::SendNotify(uint32_t Msg, uint32_t TriggerHandle, uint32_t Data) {
    {
        std::lock_guard lock(FDataSection);
        if (!FServiceNeeded) return true;
        FEventBusy = true;
    }
    {
        std::lock_guard in(FInputSection);
        FMaxReadOffset = 0;
        FReadOffset = 0;
        FNotifyReading = Msg == TriggerAvailMsg || Msg == TriggerDataMsg;
    }
    const int32_t lParam = static_cast<int32_t>((static_cast<uint32_t>(FPortIndex) << 16) + (Data & 0xFFFF));
    bool result = DeliverToHandlers(Msg, TriggerHandle, lParam);
    {
        std::lock_guard in(FInputSection);
        if (FNotifyReading) {
            // The ring gives up the most that any handler took.
            FNotifyReading = false;
            const uint32_t took = std::min(FMaxReadOffset, InCountLocked());
            FInTaken += took;
            FReadOffset = FMaxReadOffset = 0;
            if (Msg == TriggerAvailMsg && took != TriggerHandle) result = false;
        }
    }
    std::lock_guard lock(FDataSection);
    FEventBusy = false;
    if (FHandlersDeleted) PurgeDeletedHandlersLocked();
    return result;
}

bool TBaseDispatcher::CheckTimerTriggers() {
    uint32_t handle = 0;
    {
        std::lock_guard lock(FDataSection);
        for (TTimerTrigger& t : FTimerTriggers) {
            if (t.Active && TimerExpired(t.Timer)) {
                t.Active = false;
                handle = t.Handle;
                break;
            }
        }
        if (handle == 0) return false;
        FLog.AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Timer, GetDispatchTime(), handle);
    }
    return SendNotify(TriggerTimerMsg, handle, 0);
}

bool TBaseDispatcher::StatusWatchedLocked() const {
    return std::any_of(FStatusTriggers.begin(), FStatusTriggers.end(),
                       [](const TStatusTrigger& t) { return t.Active && !t.Hit; });
}

// Looks at the status as the pass last read it; the output counts are the
// ring's.
bool TBaseDispatcher::CheckStatusTriggers() {
    uint32_t handle = 0, data = 0;
    {
        std::lock_guard lock(FDataSection);
        for (TStatusTrigger& t : FStatusTriggers) {
            if (!t.Active || t.Hit) continue;
            bool fires = false;
            uint32_t value = 0;
            switch (t.StatusType) {
            case stModem:
                fires = (((t.Value >> 8) ^ FModemStatus) & t.Value & 0xFF) != 0;
                break;
            case stLine:
                fires = (t.Value & FLineErrors) != 0;
                break;
            case stOutBuffFree:
            case stOutBuffUsed: {
                std::lock_guard out(FOutputSection);
                const uint32_t used = OutCountLocked();
                value = t.StatusType == stOutBuffFree ? FOutQueueSize - used : used;
                fires = t.StatusType == stOutBuffFree ? value >= t.Value : value <= t.Value;
                break;
            }
            case stOutSent:
                fires = FOutSent;
                FOutSent = false;
                break;
            }
            if (!fires) continue;
            t.Active = false;
            t.Hit = true;
            FStatusHit = true;
            handle = t.Handle;
            data = value;
            break;
        }
        if (handle == 0) return false;
        FLog.AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Status, GetDispatchTime(), handle);
    }
    return SendNotify(TriggerStatusMsg, handle, data);
}

void TBaseDispatcher::RunStatusChecks() {
    while (!FClosePending && CheckStatusTriggers()) {
    }
}

// The ring is counted from the open on, so a scan position is never taken
// for another lap of the ring. Only the pass writes the ring's bytes, and
// passes run one at a time, so they are looked at without the input lock;
// the data triggers are matched under one lock per scan.
bool TBaseDispatcher::CheckReceiveTriggers() {
    uint64_t written;
    {
        std::lock_guard in(FInputSection);
        if (FInRing.empty()) return false;
        written = FInWritten;
        // Bytes taken before the scan reached them are not looked at.
        FScanned = std::max(FScanned, FInTaken);
    }
    uint64_t at = FScanned;
    uint32_t threshold, longest = 0;
    std::vector<std::pair<uint32_t, uint32_t>> matched;  // handle, length
    {
        std::lock_guard lock(FDataSection);
        threshold = FLengthTrigger;
        if (FDataTriggers.empty()) at = written;
        for (; at < written; ++at) {
            const uint8_t c = FInRing[at % InRingSize];
            for (TDataTrigger& t : FDataTriggers) {
                if (t.Length > 0 && !t.Matched && MatchStep(t, c)) t.Matched = true;
                if (t.Matched) {
                    longest = std::max(longest, t.Length);
                    matched.emplace_back(t.Handle, t.Length);
                }
            }
            if (!matched.empty()) break;
        }
    }
    if (matched.empty()) {
        FScanned = written;
        const uint32_t n = InBuffUsed();
        if (threshold == 0 || FLastAvail == FScanned || n < threshold) return false;
        if (FLogOn) AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Avail, n);
        FLastAvail = FScanned;
        return SendNotify(TriggerAvailMsg, n, n);
    }

    // A pattern ends at `at`: the unread bytes before it are announced first.
    bool result = true;
    uint32_t before;
    {
        std::lock_guard in(FInputSection);
        const uint64_t upTo = at + 1;
        before = upTo > FInTaken + longest ? static_cast<uint32_t>(upTo - FInTaken - longest) : 0;
    }
    if (threshold > 0 && FLastAvail != at && before >= threshold) {
        if (FLogOn) AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Avail, before);
        result = SendNotify(TriggerAvailMsg, before, before);
        FLastAvail = at;
    }
    for (auto it = matched.rbegin(); it != matched.rend(); ++it) {
        {
            std::lock_guard lock(FDataSection);
            for (TDataTrigger& t : FDataTriggers)
                if (t.Handle == it->first) t.Matched = false;
            FLog.AddDispatchEntry(TDispatchType::Trigger, TDispatchSubType::Data, GetDispatchTime(), it->first);
        }
        result = SendNotify(TriggerDataMsg, it->first, it->second);
    }
    FScanned = at + 1;
    return result;
}

bool TBaseDispatcher::DispatchPass() {
    bool watched;
    uint8_t lines = 0;
    {
        // The line status is read once a pass, and only while a status
        // trigger waits for it.
        std::lock_guard lock(FDataSection);
        watched = StatusWatchedLocked();
        if (watched) {
            lines = UpdateModemChangeBitsLocked();
            RefreshStatusLocked();
        }
    }
    if (watched && !EventBusy()) RunStatusChecks();
    if (FClosePending) return true;
    const bool drained = ExtractData();
    if (!EventBusy()) {
        if (watched) {
            // The change bits last one pass.
            std::lock_guard lock(FDataSection);
            FModemStatus = lines;
        }
        RunStatusChecks();
        while (!FClosePending && CheckReceiveTriggers()) {
        }
        while (!FClosePending && (CheckStatusTriggers() || CheckTimerTriggers())) {
        }
        // After what came before it went.
        if (FDeviceGone && !FDeviceGoneTold && !FClosePending) {
            FDeviceGoneTold = true;
            SendNotify(DeviceGoneMsg, 0, 0);
        }
    }
    ResetStatusHits();
    return drained;
}
