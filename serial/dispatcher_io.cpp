// The receive and output rings of a dispatcher.
#include <algorithm>
#include <cstring>

#include "serial/base_dispatcher.h"
#include "serial/error_codes.h"

uint32_t TBaseDispatcher::InCountLocked() const {
    if (FInRingFull) return InRingSize;
    return (FInHead + InRingSize - FInTail) % InRingSize;
}

// Where the next GetChar reads: during a notification the handler's reads
// advance an offset, and the tail moves when the notification ends.
uint32_t TBaseDispatcher::ReadPositionLocked() const {
    return (FInTail + (FNotifyReading ? FReadOffset : 0)) % InRingSize;
}

uint32_t TBaseDispatcher::ReadableLocked() const {
    const uint32_t count = InCountLocked();
    const uint32_t offset = FNotifyReading ? FReadOffset : 0;
    return count > offset ? count - offset : 0;
}

void TBaseDispatcher::CopyFromRing(uint8_t* Block, uint32_t From, uint32_t Len) const {
    const uint32_t first = std::min(Len, InRingSize - From);
    std::memcpy(Block, FInRing.data() + From, first);
    std::memcpy(Block + first, FInRing.data(), Len - first);
}

int32_t TBaseDispatcher::GetChar(uint8_t& C) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || ReadableLocked() == 0) return secBufferIsEmpty;
    C = FInRing[ReadPositionLocked()];
    if (FNotifyReading) {
        ++FReadOffset;
    } else {
        FInTail = (FInTail + 1) % InRingSize;
        FInRingFull = false;
    }
    TraceBytes('R', &C, 1);
    return 0;
}

int32_t TBaseDispatcher::PeekChar(uint8_t& C, uint32_t Index) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || Index == 0 || Index > ReadableLocked()) return secBufferIsEmpty;
    C = FInRing[(ReadPositionLocked() + Index - 1) % InRingSize];
    return 0;
}

int32_t TBaseDispatcher::PeekBlock(uint8_t* Block, uint32_t Len) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || Len > ReadableLocked()) return secBufferIsEmpty;
    CopyFromRing(Block, ReadPositionLocked(), Len);
    return static_cast<int32_t>(Len);
}

int32_t TBaseDispatcher::GetBlock(uint8_t* Block, uint32_t Len) {
    std::lock_guard in(FInputSection);
    if (FInRing.empty() || Len > ReadableLocked()) return secBufferIsEmpty;
    CopyFromRing(Block, ReadPositionLocked(), Len);
    if (FNotifyReading) {
        FReadOffset += Len;
    } else {
        FInTail = (FInTail + Len) % InRingSize;
        if (Len > 0) FInRingFull = false;
    }
    TraceBytes('R', Block, Len);
    return static_cast<int32_t>(Len);
}

bool TBaseDispatcher::InRingFull() {
    std::lock_guard in(FInputSection);
    return FInRingFull;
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
        if (FNotifyReading) {
            // The notification's end then consumes everything unread now.
            FMaxReadOffset = FReadOffset = InCountLocked();
        } else {
            FInTail = FInHead;
            FReadOffset = 0;
            FInRingFull = false;
        }
    }
    ResetDataTriggers();
    return result;
}

// Moves what the device holds into the receive ring; false when it held nothing.
bool TBaseDispatcher::ExtractData() {
    std::lock_guard in(FInputSection);
    if (FInRingFull || FInRing.empty()) return true;  // the reader must make room first
    RefreshStatus();
    uint32_t n;
    {
        std::lock_guard lock(FDataSection);
        n = FComStatus.InQue;
    }
    if (n == 0) return false;
    const uint32_t free = InRingSize - InCountLocked();
    n = std::min(n, free);
    const uint32_t stretch = std::min(n, InRingSize - FInHead);
    const int32_t got = ReadIntoRing(FInHead, stretch);
    if (got > 0 && static_cast<uint32_t>(got) == stretch && n > stretch) ReadIntoRing(0, n - stretch);
    return true;
}

int32_t TBaseDispatcher::ReadIntoRing(uint32_t At, uint32_t Len) {
    int32_t got = ReadCom(FInRing.data() + At, Len);
    if (got <= 0) return 0;
    {
        std::lock_guard lock(FDataSection);
        FLog.AddDispatchEntry(TDispatchType::Dispatch, TDispatchSubType::ReadCom, GetDispatchTime(),
                              static_cast<uint32_t>(got),
                              std::span<const uint8_t>(FInRing.data() + At, static_cast<size_t>(got)));
    }
    FInHead = (At + static_cast<uint32_t>(got)) % InRingSize;
    FInRingFull = FInHead == FInTail;
    return got;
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

int32_t TBaseDispatcher::FlushOutBuffer() {
    const int32_t result = FlushCom(0);
    ClearOutputRing();
    return result;
}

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
