#pragma once
// A model 'C' controller's security: register 0x4751 holds its state (bits
// 3-6: 8 "Unlock All", 4 "Read All, SV,AT", 2 "PV,SV", 1 "All Lock"; the
// lowest bit set is the level) and its three keys (bits 0-2). Only the key
// registers change it: a level register 0x106B-0x106D set to the
// controller's key gives that level (8, 4, 2), any other value there locks
// it all; a key register 0x106E-0x1070 set to the key turns that key on or
// off, and another value is refused. A write of 0x4751 itself is refused.
//
// What each level lets through; the rest is refused with the illegal-value
// exception (a register the controller does not have, with the
// illegal-address one, as at any level):
// - "Unlock All": every read and write;
// - "Read All, SV,AT": every read; writes of the set value (0x4701) and
//   the auto-tuning (0x4727);
// - "PV,SV": reads of the process and set values (0x4700-0x4701), the
//   status (0x4728) and the security word; writes of the set value;
// - "All Lock": the same reads, no write.
// The level and key registers take their writes at every level.
#include <cstdint>

#include "sim/station.h"

// The key every simulated model 'C' takes.
inline constexpr uint16_t SimSecurityKey = 0x1234;

void AddSecurityKeys(Station& S);
