// Trigger records of a dispatcher: handles, timers, data patterns, status.
#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>

#include "serial/base_dispatcher.h"
#include "serial/error_codes.h"

namespace {
// Sequential handles run from 8 up to 4095 * 8 = 32760.
constexpr uint32_t kCounterLimit = 4096;
// Once the counter is spent, only handles up to this one are given out again.
constexpr uint32_t kHandleLimit = 4096;

// Compares with the low three bits cleared, since a status trigger's handle carries its type
// there: handle 16 is in use when a status trigger holds 18.
template <class List>
bool ListUses(const List& Records, uint32_t Handle) {
    return std::any_of(Records.begin(), Records.end(),
                       [Handle](const auto& r) { return (r.Handle & ~7u) == Handle; });
}

// Highest base handle in the list, or 0 when the list is empty.
template <class List>
uint32_t TopHandle(const List& Records) {
    uint32_t top = 0;
    for (const auto& r : Records) top = std::max(top, r.Handle & ~7u);
    return top;
}

// Marks the handles up to the limit that the records hold.
template <class List>
void MarkUsed(const List& Records, std::bitset<kHandleLimit / 8 + 1>& Used) {
    // Handles above kHandleLimit are left out; bit i stands for handle i * 8.
    for (const auto& r : Records)
        if ((r.Handle & ~7u) <= kHandleLimit) Used.set((r.Handle & ~7u) / 8);
}
}  // namespace

bool TBaseDispatcher::HandleInUseLocked(uint32_t Handle) const {
    // Searches all three lists, so a handle is free only when none of them holds it.
    return ListUses(FTimerTriggers, Handle) || ListUses(FDataTriggers, Handle) || ListUses(FStatusTriggers, Handle);
}

// Counts up from 8 in steps of 8; a handle that a restored trigger still
// holds is skipped, so two live triggers never share one (only a restored
// trigger can hold a handle the counter has not reached). Then the lowest
// free handle up to the limit. 0 when none is free.
uint32_t TBaseDispatcher::GetTriggerHandleLocked() {
    while (FTriggerCounter < kCounterLimit) {
        // The first call after a reset, with the counter at 1, yields 8, so handle 0 stays
        // reserved for failure.
        const uint32_t handle = FTriggerCounter++ * 8;
        // No restored record can hold a handle above FRestoredTop, so the list search is skipped
        // there.
        if (handle > FRestoredTop || !HandleInUseLocked(handle)) return handle;
    }
    std::bitset<kHandleLimit / 8 + 1> used;
    MarkUsed(FTimerTriggers, used);
    MarkUsed(FDataTriggers, used);
    MarkUsed(FStatusTriggers, used);
    // Index 0 is skipped, so 0 is never returned as a handle; with 8 and 24 held, 16 comes back.
    for (uint32_t i = 1; i <= kHandleLimit / 8; ++i)
        if (!used[i]) return i * 8;
    return 0;
}

int32_t TBaseDispatcher::AddTimerTrigger() {
    std::lock_guard lock(FDataSection);
    const uint32_t handle = GetTriggerHandleLocked();
    if (handle == 0) return secNoMoreTriggers;
    // A new timer starts inactive with no duration, and SetTimerTrigger arms it.
    FTimerTriggers.push_back(TTimerTrigger{handle, {}, 0, false});
    FLog.AddDispatchEntry(TDispatchType::TriggerAlloc, TDispatchSubType::TimerTrigger, GetDispatchTime(), handle);
    return static_cast<int32_t>(handle);
}

int32_t TBaseDispatcher::AddDataTriggerLen(const uint8_t* Pattern, bool IgnoreCase, uint32_t Len) {
    // Checked before any handle is taken, so an over-long pattern consumes none.
    if (Len > MaxTriggerLen) return secTriggerTooLong;
    std::lock_guard lock(FDataSection);
    const uint32_t handle = GetTriggerHandleLocked();
    if (handle == 0) return secNoMoreTriggers;
    TDataTrigger t;
    t.Handle = handle;
    t.Length = Len;
    t.IgnoreCase = IgnoreCase;
    for (uint32_t i = 0; i < Len; ++i)
        t.Pattern[i] = IgnoreCase ? static_cast<uint8_t>(std::toupper(Pattern[i])) : Pattern[i];
    FDataTriggers.push_back(t);
    FLog.AddDispatchEntry(TDispatchType::TriggerAlloc, TDispatchSubType::DataTrigger, GetDispatchTime(), handle,
                          std::span<const uint8_t>(Pattern, Len));
    return static_cast<int32_t>(handle);
}

int32_t TBaseDispatcher::AddDataTrigger(const char* Pattern, bool IgnoreCase) {
    // Pattern must be zero-terminated, so a pattern that contains zero bytes needs
    // AddDataTriggerLen.
    return AddDataTriggerLen(reinterpret_cast<const uint8_t*>(Pattern), IgnoreCase,
                             static_cast<uint32_t>(std::strlen(Pattern)));
}

int32_t TBaseDispatcher::AddStatusTrigger(uint32_t SType) {
    // Types 0 to 5 fit in the three low bits that handles leave free.
    if (SType > stOutSent) return secBadArgument;
    std::lock_guard lock(FDataSection);
    const uint32_t handle = GetTriggerHandleLocked();
    if (handle == 0) return secNoMoreTriggers;
    // Handles are multiples of 8, so the type rides in the low bits: base 16 with stLine gives 18,
    // which ClassifyStatusTrigger splits back to 2.
    FStatusTriggers.push_back(TStatusTrigger{handle | SType, SType, 0, false, false});
    const uint8_t type = static_cast<uint8_t>(SType);
    FLog.AddDispatchEntry(TDispatchType::TriggerAlloc, TDispatchSubType::StatusTrigger, GetDispatchTime(),
                          handle | SType, std::span<const uint8_t>(&type, 1));
    return static_cast<int32_t>(handle | SType);
}

int32_t TBaseDispatcher::FindTriggerFromHandleLocked(uint32_t Handle, bool Delete, TTriggerType& Type,
                                                     void*& Trigger) {
    Type = TTriggerType::None;
    Trigger = nullptr;
    // Rejects 0 and the built-in handle 1, which has no record.
    if (Handle < 2) return secBadTriggerHandle;
    auto find = [&](auto& List, auto Matches, TTriggerType Kind) {
        auto it = std::find_if(List.begin(), List.end(), Matches);
        if (it == List.end()) return false;
        Type = Kind;
        if (Delete)
            List.erase(it);
        else
            Trigger = &*it;
        return true;
    };
    // Timers and statuses need the exact handle, but a data trigger matches any handle that shares
    // its base, so 16 through 23 all find data trigger 16. Trigger points into the list and lasts
    // only while the list is unchanged; on delete it stays null.
    if (find(FTimerTriggers, [Handle](const TTimerTrigger& t) { return t.Handle == Handle; }, TTriggerType::Timer) ||
        find(FStatusTriggers, [Handle](const TStatusTrigger& t) { return t.Handle == Handle; },
             TTriggerType::Status) ||
        find(FDataTriggers, [Handle](const TDataTrigger& t) { return t.Handle == (Handle & ~7u); },
             TTriggerType::Data))
        return 0;
    return secBadTriggerHandle;
}

// A trigger change with the value it was given, as four bytes.
void TBaseDispatcher::LogTriggerValueLocked(TDispatchSubType SubType, uint32_t Handle, int32_t Value) {
    // The value goes in as its four bytes in host order.
    FLog.AddDispatchEntry(TDispatchType::TriggerDataChange, SubType, GetDispatchTime(), Handle,
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&Value), sizeof Value));
}

template <class Record>
Record* TBaseDispatcher::FindTriggerLocked(uint32_t Handle, TTriggerType Kind) {
    TTriggerType type;
    void* record;
    // A handle of another kind gives null, for example a status handle passed to SetTimerTrigger.
    if (FindTriggerFromHandleLocked(Handle, false, type, record) != 0 || type != Kind) return nullptr;
    return static_cast<Record*>(record);
}

int32_t TBaseDispatcher::SetTimerTrigger(uint32_t Handle, int64_t Ticks, bool Activate) {
    std::lock_guard lock(FDataSection);
    auto* record = FindTriggerLocked<TTimerTrigger>(Handle, TTriggerType::Timer);
    if (!record) return secBadTriggerHandle;
    TTimerTrigger& t = *record;
    if (Activate) {
        // Ticks 0 re-arms the timer with its previous duration, while the log still records the 0
        // that was passed.
        if (Ticks != 0) t.Ticks = Ticks;
        // Arming always restarts the timer from now.
        NewTimer(t.Timer, t.Ticks);
        LogTriggerValueLocked(TDispatchSubType::TimerTrigger, Handle, static_cast<int32_t>(Ticks));
    } else {
        static constexpr char kDeactivated[] = "Deactivated";
        FLog.AddDispatchEntry(TDispatchType::TriggerDataChange, TDispatchSubType::TimerTrigger, GetDispatchTime(),
                              Handle,
                              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kDeactivated),
                                                       sizeof(kDeactivated) - 1));
    }
    // Deactivating leaves Timer as it was.
    t.Active = Activate;
    return 0;
}

int32_t TBaseDispatcher::ExtendTimer(uint32_t Handle, int64_t Ticks) {
    std::lock_guard lock(FDataSection);
    auto* record = FindTriggerLocked<TTimerTrigger>(Handle, TTriggerType::Timer);
    if (!record) return secBadTriggerHandle;
    // Moves the expiry whether or not the timer is active; a negative Ticks shortens it.
    record->Timer.ExpireTicks += Ticks;
    LogTriggerValueLocked(TDispatchSubType::TimerTrigger, Handle, static_cast<int32_t>(Ticks));
    return 0;
}

int32_t TBaseDispatcher::TimerTicksRemaining(uint32_t Handle, int64_t& Remaining) {
    std::lock_guard lock(FDataSection);
    // Remaining stays 0 when the handle is not found.
    Remaining = 0;
    auto* record = FindTriggerLocked<TTimerTrigger>(Handle, TTriggerType::Timer);
    if (!record) return secBadTriggerHandle;
    Remaining = RemainingTime(record->Timer);
    return 0;
}

int32_t TBaseDispatcher::SetStatusTrigger(uint32_t Handle, uint32_t Value, bool Activate) {
    std::lock_guard lock(FDataSection);
    auto* record = FindTriggerLocked<TStatusTrigger>(Handle, TTriggerType::Status);
    if (!record) return secBadTriggerHandle;
    TStatusTrigger& t = *record;
    if (Activate) {
        switch (t.StatusType) {
        case stModem:
            // The passes read the lines only while a status trigger waits:
            // the snapshot is taken of the lines as they are now.
            FModemStatus = static_cast<uint8_t>((FModemStatus & 0x0F) | (GetComModemLines() & 0xF0));
            t.Value = static_cast<uint16_t>(((Value & FModemStatus) & 0xFF) << 8 | (Value & 0xFF));
            break;
        case stLine: {
            uint16_t mask = 0;
            // Bits 0 to 3 of Value select overrun, parity, framing and break, translated to the
            // Line masks.
            if (Value & 0x01) mask |= LineOverrun;
            if (Value & 0x02) mask |= LineParity;
            if (Value & 0x04) mask |= LineFraming;
            if (Value & 0x08) mask |= LineBreak;
            t.Value = mask;
            break;
        }
        default:
            // Other types keep the low 16 bits of Value.
            t.Value = static_cast<uint16_t>(Value);
        }
    }
    // When deactivating, Value is only logged and the stored one stays.
    t.Active = Activate;
    LogTriggerValueLocked(TDispatchSubType::StatusTrigger, Handle, static_cast<int32_t>(Value));
    return 0;
}

int32_t TBaseDispatcher::RemoveTrigger(uint32_t Handle) {
    std::lock_guard lock(FDataSection);
    // The built-in handle has no record, so removing it only clears FLengthTrigger, with no log
    // entry.
    if (Handle == AvailTriggerHandle) {
        FLengthTrigger = 0;
        return 0;
    }
    TTriggerType type;
    void* record;
    // Taken from the handle before the record is deleted; it is the low three bits, which mean
    // something only for status handles.
    const uint32_t statusType = ClassifyStatusTrigger(Handle);
    const int32_t result = FindTriggerFromHandleLocked(Handle, true, type, record);
    if (result != 0) return result;
    if (type == TTriggerType::Timer) {
        FLog.AddDispatchEntry(TDispatchType::TriggerDispose, TDispatchSubType::Timer, GetDispatchTime(), Handle);
    } else if (type == TTriggerType::Data) {
        FLog.AddDispatchEntry(TDispatchType::TriggerDispose, TDispatchSubType::Data, GetDispatchTime(), Handle);
    } else {
        const uint8_t st = static_cast<uint8_t>(statusType);
        FLog.AddDispatchEntry(TDispatchType::TriggerDispose, TDispatchSubType::StatusTrigger, GetDispatchTime(),
                              Handle, std::span<const uint8_t>(&st, 1));
    }
    return 0;
}

void TBaseDispatcher::ChangeLengthTrigger(uint32_t Length) {
    std::lock_guard lock(FDataSection);
    FLengthTrigger = Length;
    FLog.AddDispatchEntry(TDispatchType::TriggerDataChange, TDispatchSubType::AvailTrigger, GetDispatchTime(),
                          Length);
}

uint32_t TBaseDispatcher::LengthTrigger() {
    std::lock_guard lock(FDataSection);
    return FLengthTrigger;
}

void TBaseDispatcher::RemoveAllTriggers() {
    std::lock_guard lock(FDataSection);
    FTimerTriggers.clear();
    FDataTriggers.clear();
    FStatusTriggers.clear();
    FLengthTrigger = 0;
    // The counter goes back to 1, so the next handle is 8.
    FTriggerCounter = 1;
    FRestoredTop = 0;
}

void TBaseDispatcher::SaveTriggers(TTriggerSave& Save) {
    std::lock_guard lock(FDataSection);
    Save.LengthTrigger = FLengthTrigger;
    // These are copies of the records, so later changes to the lists do not reach Save.
    Save.Timers = FTimerTriggers;
    Save.Data = FDataTriggers;
    Save.Status = FStatusTriggers;
}

// Restored timers come back disarmed: a timer armed before the close must
// not fire under a tool that opens the port afterwards.
void TBaseDispatcher::RestoreTriggers(const TTriggerSave& Save) {
    std::lock_guard lock(FDataSection);
    FLengthTrigger = Save.LengthTrigger;
    FTimerTriggers = Save.Timers;
    for (TTimerTrigger& t : FTimerTriggers) t.Active = false;
    FDataTriggers = Save.Data;
    FStatusTriggers = Save.Status;
    // FTriggerCounter is left as it was, so handles at or below this top are checked against the
    // lists before they are given out again.
    FRestoredTop = std::max({TopHandle(FTimerTriggers), TopHandle(FDataTriggers), TopHandle(FStatusTriggers)});
}

// Empties all three lists and zeroes LengthTrigger.
void TBaseDispatcher::ClearSaveBuffers(TTriggerSave& Save) { Save = TTriggerSave{}; }

void TBaseDispatcher::ResetStatusHits() {
    std::lock_guard lock(FDataSection);
    for (TStatusTrigger& t : FStatusTriggers) t.Hit = false;
    // Clears the summary flag along with each record's flag.
    FStatusHit = false;
}

void TBaseDispatcher::ResetDataTriggers() {
    std::lock_guard lock(FDataSection);
    for (TDataTrigger& t : FDataTriggers) {
        // Match progress is cleared, while patterns and handles stay.
        t.MatchState.fill(0);
        t.Matched = false;
    }
}
