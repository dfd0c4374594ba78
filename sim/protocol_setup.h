#pragma once
// A controller's own communication settings, written over the line by the
// program's protocol change: register 0x470B takes the new station address
// (high byte) and the controller's line-format byte (low byte), register
// 0x4722 the request to synchronise the controllers on the line. The
// controller echoes the write in its old settings and hears only the new ones
// once the echo has gone.
#include "sim/line_format.h"
#include "sim/station.h"

#include <cstdint>
#include <optional>

namespace protocol_setup {
constexpr uint16_t SettingsRegister = 0x470B;
constexpr uint16_t SyncRegister = 0x4722;
}  // namespace protocol_setup

// The line format of a format byte: bit 0 one stop bit (else two), bit 1
// RTU, bits 2-3 parity (0 none, 1 even, 2 odd), bits 4-6 baud code (0 2400,
// 1 4800, 2 9600, 3 19200, 4 38400), bit 7 seven data bits (else eight).
// Nothing for a parity or baud code the controller has no value for.
std::optional<LineFormat> LineFormatOfByte(uint8_t byte);

// From now on the station takes its settings through those two registers
// (defining them); writes to its other registers go on as before. A new
// address outside 1-247 or a format byte it has no value for is refused
// with the illegal-value exception.
void AcceptProtocolChange(Station& station);
