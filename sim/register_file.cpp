/*
 * Fills blocks of registers and reads single ones back, giving zero when a register is undefined.
 */
#include "sim/register_file.h"

#include <stdexcept>

void RegisterFile::Define(uint16_t first, uint32_t count, uint16_t value) {
    // The check runs before any write: first 0xFFFF with count 2 sums to 0x10001, so the call
    // throws and defines nothing.
    if (first + count > 0x10000u) throw std::out_of_range("register block past 0xFFFF");
    for (uint32_t i = 0; i < count; ++i) words_[static_cast<uint16_t>(first + i)] = value;
}

uint16_t RegisterFile::Get(uint16_t address) const {
    const auto it = words_.find(address);
    return it == words_.end() ? 0 : it->second;
}
