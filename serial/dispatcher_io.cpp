// The receive and output rings of a dispatcher.
#include <algorithm>
#include <cstring>

#include "serial/base_dispatcher.h"
#include "serial/error_codes.h"

uint32_t TBaseDispatcher::InCountLocked() const { return static_cast<uint32_t>(FInWritten - FInTaken); }

// How far past the taken bytes the caller reads. A handler of a data
// notification reads through its own offset (the ring gives up what it took
// once the notification ends); anyone else reads after every byte a handler
// has been given.
uint32_t TBaseDispatcher::ReadOffsetLocked() const {
    if (!FNotifyReading) return 0;
    return InHandler() ? FReadOffset : std::max(FReadOffset, FMaxReadOffset);
}

uint32_t TBaseDispatcher::ReadableLocked() const {
    const uint32_t count = InCountLocked();
    const uint32_t offset = ReadOffsetLocked();
    return count > offset ? count - offset : 0;
}

// Takes Len bytes at the caller's read position. A reader outside the
// handlers takes them for good, and with them what the handlers have read so
// far, so no byte is given out twice.
void TBaseDispatcher::TakeLocked(uint32_t Len) {
    if (FNotifyReading && InHandler()) {
        FReadOffset += Len;
        return;
    }
    FInTaken += ReadOffsetLocked() + Len;
    FReadOffset = FMaxReadOffset = 0;
}

void TBaseDispatcher::CopyFromRing(uint8_t* Block, uint64_t From, uint32_t Len) const {
    const uint32_t at = static_cast<uint32_t>(From % InRingSize);
    const uint32_t first = std::min(Len, InRingSize - at);
    std::memcpy(Block, FInRing.data() + at, first);
    std::memcpy(Block + first, FInRing.data(), Len - first);
}

int32_t TBaseDispatcher::GetChar(uint8_t& C) {
    return GetBlock(&C, 1) == 1 ? 0 : secBufferIsEmpty;
}

int32_t TBaseDispatcher::PeekChar(uint8_t& C, uint32_t Index) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || Index == 0 || Index > ReadableLocked()) return secBufferIsEmpty;
    C = FInRing[(FInTaken + ReadOffsetLocked() + Index - 1) % InRingSize];
    return 0;
}

int32_t TBaseDispatcher::PeekBlock(uint8_t* Block, uint32_t Len) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || Len > ReadableLocked()) return secBufferIsEmpty;
    CopyFromRing(Block, FInTaken + ReadOffsetLocked(), Len);
    return static_cast<int32_t>(Len);
}

int32_t TBaseDispatcher::GetBlock(uint8_t* Block, uint32_t Len) {
    {
        std::lock_guard in(FInputSection);
        if (FInRing.empty() || Len > ReadableLocked()) return secBufferIsEmpty;
        CopyFromRing(Block, FInTaken + ReadOffsetLocked(), Len);
        TakeLocked(Len);
    }
    if (FTraceOn) TraceBytes('R', Block, Len);
    return static_cast<int32_t>(Len);
}

bool TBaseDispatcher::InRingFull() {
    std::lock_guard in(FInputSection);
    return InCountLocked() == InRingSize;
}

bool TBaseDispatcher::CharReady() {
    std::lock_guard in(FInputSection);
    return ReadableLocked() > 0;
}

uint32_t TBaseDispatcher::InBuffUsed() {
    std::lock_guard in(FInputSection);
    return ReadableLocked();
}

uint32_t TBaseDispatcher::InBuffFree() {
    std::lock_guard in(FInputSection);
    return InRingSize - ReadableLocked();
}

int32_t TBaseDispatcher::FlushInBuffer() {
    int32_t result;
    {
        std::lock_guard in(FInputSection);
        result = FlushCom(1);
        if (FNotifyReading && InHandler()) {
            // The notification's end then takes everything unread now.
            FMaxReadOffset = FReadOffset = InCountLocked();
        } else {
            FInTaken = FInWritten;
            FReadOffset = FMaxReadOffset = 0;
        }
    }
    ResetDataTriggers();
    return result;
}

// Moves what the device holds into the receive ring, as much as there is
// room for (a read that gives less than it asked for has emptied the
// device); false when the ring is full, so that more may wait in the
// device. The free part of the ring belongs to the pass alone, so the
// device is read without the lock held.
bool TBaseDispatcher::ExtractData() {
    for (;;) {
        uint64_t written;
        uint32_t stretch;
        {
            std::lock_guard in(FInputSection);
            const uint32_t count = InCountLocked();
            // A full ring leaves the bytes in the device until the reader makes room.
            if (FInRing.empty()) return true;
            if (count == InRingSize) return false;
            written = FInWritten;
            const uint32_t head = static_cast<uint32_t>(written % InRingSize);
            stretch = std::min(InRingSize - count, InRingSize - head);
        }
        uint8_t* at = FInRing.data() + written % InRingSize;
        const int32_t got = ReadCom(at, stretch);
        if (got <= 0) return true;
        if (FLogOn)
            AddDispatchEntry(TDispatchType::Dispatch, TDispatchSubType::ReadCom, static_cast<uint32_t>(got),
                             std::span<const uint8_t>(at, static_cast<size_t>(got)));
        std::lock_guard in(FInputSection);
        FInWritten += static_cast<uint32_t>(got);
        if (static_cast<uint32_t>(got) < stretch) return true;
    }
}

uint32_t TBaseDispatcher::OutCountLocked() const {
    if (FOutRingFull) return FOutQueueSize;
    if (FOutQueueSize == 0) return 0;
    return (FOutHead + FOutQueueSize - FOutTail) % FOutQueueSize;
}

uint32_t TBaseDispatcher::OutBuffUsed() {
    RefreshStatus();
    std::lock_guard out(FOutputSection);
    return OutCountLocked();
}

uint32_t TBaseDispatcher::OutBuffFree() {
    RefreshStatus();
    std::lock_guard out(FOutputSection);
    return FOutQueueSize - OutCountLocked();
}

int32_t TBaseDispatcher::PutBlock(const uint8_t* Block, uint32_t Len) {
    if (Len == 0) return 0;
    {
        // The line errors follow the device's current state here.
        std::lock_guard lock(FDataSection);
        FLineErrors = GetComError(FComStatus) & 0x1F;
    }
    {
        std::lock_guard out(FOutputSection);
        if (FOutRing.empty() || Len > FOutQueueSize - OutCountLocked()) return secOutputBufferTooSmall;
        const uint32_t first = std::min(Len, FOutQueueSize - FOutHead);
        std::memcpy(FOutRing.data() + FOutHead, Block, first);
        std::memcpy(FOutRing.data(), Block + first, Len - first);
        FOutHead = (FOutHead + Len) % FOutQueueSize;
        FOutRingFull = FOutHead == FOutTail;
    }
    StartOutput();
    std::lock_guard lock(FDataSection);
    FOutSent = true;
    FLog.AddDispatchEntry(TDispatchType::Dispatch, TDispatchSubType::WriteCom, GetDispatchTime(), Len,
                          std::span<const uint8_t>(Block, Len));
    if (FTrace.IsTraceOn())
        for (uint32_t i = 0; i < Len; ++i) FTrace.AddTraceEntry('T', Block[i]);
    return 0;
}

int32_t TBaseDispatcher::PutString(const std::string& S) {
    return PutBlock(reinterpret_cast<const uint8_t*>(S.data()), static_cast<uint32_t>(S.size()));
}

// The device layer clears the ring together with the device's own queue,
// while no write is under way.
int32_t TBaseDispatcher::FlushOutBuffer() { return FlushCom(0); }

std::span<const uint8_t> TBaseDispatcher::PendingOutput() {
    std::lock_guard out(FOutputSection);
    const uint32_t count = OutCountLocked();
    if (count == 0) return {};
    const uint32_t stretch = std::min(count, FOutQueueSize - FOutTail);
    return {FOutRing.data() + FOutTail, stretch};
}

void TBaseDispatcher::OutputWritten(uint32_t Count) {
    std::lock_guard out(FOutputSection);
    if (Count == 0 || FOutQueueSize == 0) return;
    FHandedOver = true;
    FOutTail = (FOutTail + Count) % FOutQueueSize;
    FOutRingFull = false;
    if (FOutTail == FOutHead) FOutHead = FOutTail = 0;
}

bool TBaseDispatcher::OutputWaiting() {
    std::lock_guard out(FOutputSection);
    return OutCountLocked() > 0;
}

void TBaseDispatcher::ClearOutputRing() {
    std::lock_guard out(FOutputSection);
    FOutHead = FOutTail = 0;
    FOutRingFull = false;
}
