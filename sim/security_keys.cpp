#include "sim/security_keys.h"

namespace {
constexpr uint16_t SecurityWord = 0x4751;
constexpr uint16_t LevelRegister = 0x106B, KeyRegister = 0x106E;
constexpr int Levels = 3, Keys = 3;
constexpr uint16_t LevelState[Levels] = {8, 4, 2};
constexpr uint16_t AllLock = 1;
constexpr int StateShift = 3;
constexpr uint16_t KeyBits = 0x07;

struct SecurityWrite {
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& St, const Pdu& Request) const {
        const uint16_t address = WordAt(Request.Data, 0);
        if (Request.Data.size() != 4 || address < LevelRegister || address >= KeyRegister + Keys)
            return Next(St, Request);
        const bool key = WordAt(Request.Data, 2) == SimSecurityKey;
        uint16_t word = St.Registers().Get(SecurityWord);
        if (address < KeyRegister) {
            const uint16_t state = key ? LevelState[address - LevelRegister] : AllLock;
            word = static_cast<uint16_t>(state << StateShift | (word & KeyBits));
        } else if (key) {
            word ^= static_cast<uint16_t>(1u << (address - KeyRegister));
        } else {
            return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        }
        St.Registers().Set(SecurityWord, word);
        return Request;
    }
};
}  // namespace

void AddSecurityKeys(Station& S) {
    S.SetHandler(modbus_function::WriteRegister, SecurityWrite{S.HandlerOf(modbus_function::WriteRegister)});
}
