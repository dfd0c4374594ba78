/*
 * Wraps a station's register-read and single-write handlers so that each request is checked
 * against the lock level before the handler that was there runs. The level is decoded afresh from
 * the security word on every request, so a change takes effect at once. Writes to the level and
 * key registers are answered here alone and never reach the wrapped handler.
 */
#include "sim/security_keys.h"

#include <algorithm>
#include <utility>

namespace {
constexpr uint16_t SecurityWord = 0x4751;
constexpr uint16_t LevelRegister = 0x106B, KeyRegister = 0x106E;
constexpr int Levels = 3, Keys = 3;
// Indexed by the level register's offset from 0x106B: 0x106B gives 8 and 0x106D gives 2.
constexpr uint16_t LevelState[Levels] = {8, 4, 2};
constexpr int StateShift = 3;
constexpr uint16_t StateBits = 0x0F, KeyBits = 0x07;
constexpr uint16_t AllLockState = 1, PvSvState = 2, ReadAllState = 4;
constexpr uint16_t SetValue = 0x4701, AutoTuning = 0x4727;
// What a controller below "Read All, SV,AT" still gives: the process and
// set values, the status and the security word.
constexpr std::pair<uint16_t, uint16_t> LockedReads[] = {{0x4700, 0x4701}, {0x4728, 0x4728}, {0x4751, 0x4751}};

enum class Level { UnlockAll, ReadAll, PvSv, AllLock };

Level LevelOf(const Station& St) {
    // Takes bits 3-6, and the lowest set bit wins: word 0x0025 gives state 4, so ReadAll. State 0
    // also reads as UnlockAll.
    const auto state = static_cast<uint16_t>(St.Registers().Get(SecurityWord) >> StateShift & StateBits);
    if (state & AllLockState) return Level::AllLock;
    if (state & PvSvState) return Level::PvSv;
    if (state & ReadAllState) return Level::ReadAll;
    return Level::UnlockAll;
}

bool LockedRead(uint16_t Register) {
    return std::any_of(std::begin(LockedReads), std::end(LockedReads),
                       [Register](const auto& r) { return Register >= r.first && Register <= r.second; });
}

bool ReadAllowed(Level L, uint16_t First, uint16_t Count) {
    if (L == Level::UnlockAll || L == Level::ReadAll) return true;
    // Every register in the range must be a locked read: 0x4700 with count 3 fails at 0x4702.
    for (uint32_t r = First; r < uint32_t{First} + Count; ++r)
        if (!LockedRead(static_cast<uint16_t>(r))) return false;
    return true;
}

bool WriteAllowed(Level L, uint16_t Register) {
    switch (L) {
    // Even when unlocked, the security word changes only through the key registers.
    case Level::UnlockAll: return Register != SecurityWord;
    case Level::ReadAll: return Register == SetValue || Register == AutoTuning;
    case Level::PvSv: return Register == SetValue;
    case Level::AllLock: break;
    }
    return false;
}

// A request for registers the controller has: the lock decides; any other
// goes on to be refused as everywhere.
bool Served(const Station& St, uint16_t First, uint16_t Count) {
    // Only the two ends are checked, and count 0 is turned away before its unsigned last wraps.
    const uint32_t last = uint32_t{First} + Count - 1;
    return Count != 0 && last <= 0xFFFF && St.Registers().Has(First) &&
           St.Registers().Has(static_cast<uint16_t>(last));
}

struct SecurityRead {
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& St, const Pdu& Request) const {
        const uint16_t first = WordAt(Request.Data, 0), count = WordAt(Request.Data, 2);
        // A request of the wrong length, or one for registers the station lacks, goes on to the
        // wrapped handler unchecked.
        if (Request.Data.size() == 4 && Served(St, first, count) && !ReadAllowed(LevelOf(St), first, count))
            return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        return Next(St, Request);
    }
};

struct SecurityWrite {
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& St, const Pdu& Request) const {
        const uint16_t address = WordAt(Request.Data, 0);
        // A malformed write goes on unchecked, even one to a key register.
        if (Request.Data.size() != 4) return Next(St, Request);
        if (address < LevelRegister || address >= KeyRegister + Keys) {
            if (Served(St, address, 1) && !WriteAllowed(LevelOf(St), address))
                return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
            return Next(St, Request);
        }
        const bool key = WordAt(Request.Data, 2) == SimSecurityKey;
        uint16_t word = St.Registers().Get(SecurityWord);
        if (address < KeyRegister) {
            // Keeps bits 0-2 and replaces the state: the key at 0x106C gives (4 << 3) | keys.
            const uint16_t state = key ? LevelState[address - LevelRegister] : AllLockState;
            word = static_cast<uint16_t>(state << StateShift | (word & KeyBits));
        } else if (key) {
            // Each key register toggles its own bit, so 0x106F flips bit 1.
            word ^= static_cast<uint16_t>(1u << (address - KeyRegister));
        } else {
            return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        }
        St.Registers().Set(SecurityWord, word);
        // The reply is the request echoed back.
        return Request;
    }
};
}  // namespace

void AddSecurityKeys(Station& S) {
    // Each wrapper keeps the handler that is set at the time of this call and runs its check
    // before calling it.
    S.SetHandler(modbus_function::ReadRegisters, SecurityRead{S.HandlerOf(modbus_function::ReadRegisters)});
    S.SetHandler(modbus_function::WriteRegister, SecurityWrite{S.HandlerOf(modbus_function::WriteRegister)});
}
