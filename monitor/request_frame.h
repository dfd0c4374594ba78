#pragma once
// The monitor's request frames and what it expects of their replies. No
// widgets, no state.
#include <array>
#include <cstdint>

#include "app/comm_settings.h"
#include "monitor/monitor_constants.h"

struct RequestFrame {
    std::array<uint8_t, TxBufSize> Bytes{};
    int Count = 0;
    // The length of the reply expected for it.
    int ReplyLength = 0;
};

// One request: RTU 8 bytes [station][function][register hi, lo][data hi, lo]
// [CRC lo, hi]; ASCII 17 characters ':', the six bytes and the LRC as
// upper-case hex pairs, CR LF. Data is a register count for reads and the
// value for writes; station 0 is a broadcast.
RequestFrame BuildRequestFrame(CommMode Mode, uint8_t Station, uint8_t Function, uint16_t Register, uint16_t Data);

// The reply time-out in ticks: RTU always 10; ASCII broadcast 5, a write
// (or the unlock write) 50, anything else 18.
int ReplyTicks(CommMode Mode, bool Broadcast, bool Writing);
