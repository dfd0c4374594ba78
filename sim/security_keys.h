#pragma once
// A model 'C' controller's security: register 0x4751 holds its state (bits
// 3-6: 8 "Unlock All", 4 "Read All, SV,AT", 2 "PV,SV", 1 "All Lock") and
// its three keys (bits 0-2). A level register 0x106B-0x106D set to the
// controller's key gives that level (8, 4, 2); any other value there locks
// it all. A key register 0x106E-0x1070 set to the key turns that key on or
// off; another value is refused with the illegal-value exception.
#include <cstdint>

#include "sim/station.h"

// The key every simulated model 'C' takes.
inline constexpr uint16_t SimSecurityKey = 0x1234;

void AddSecurityKeys(Station& S);
