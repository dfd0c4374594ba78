#pragma once
// The parameter buffer's model and version as the monitor's messages show it.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "monitor/monitor_constants.h"

// Puts the buffer's model letter (byte 256), firmware major digit (257) and
// the two minor BCD digits (258) into characters 2, 5, 7 and 8 of Text,
// which keeps the rest ("RUR V1.00" at first gives "RUB V1.60").
void FormatBufferVersion(std::string& Text, const std::array<uint8_t, ParameterBufferSize>& Buffer);

// Bytes 256-259 of a parameter or ramp/soak image (at least 260 bytes): the
// model letter, the firmware version's high and low bytes, and their sum
// modulo 256.
void SetBufferTrailer(std::span<uint8_t> Image, uint8_t Model, uint16_t Firmware);
