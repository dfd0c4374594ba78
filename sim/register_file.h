#pragma once
// A controller's 16-bit registers by address. Only the registers defined
// here exist: any other address is an illegal one for the station.
#include <cstdint>
#include <map>

class RegisterFile {
public:
    // Defines count registers from first on (all holding value); throws
    // std::out_of_range when the block runs past address 0xFFFF.
    void Define(uint16_t first, uint32_t count, uint16_t value = 0);
    // Defines the register when it is missing.
    void Set(uint16_t address, uint16_t value) { words_[address] = value; }
    // The register no longer exists.
    void Remove(uint16_t address) { words_.erase(address); }

    bool Has(uint16_t address) const { return words_.contains(address); }
    // 0 for a register that does not exist.
    uint16_t Get(uint16_t address) const;

private:
    std::map<uint16_t, uint16_t> words_;
};
