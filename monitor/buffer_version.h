#pragma once
// The parameter buffer's trailer: the model and version of the controller it
// came from, and the check byte over them; and how the monitor's messages
// show them.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "monitor/monitor_constants.h"

// The 260 bytes of a parameter buffer: the controller's image in 0-255,
// then model letter, firmware major, firmware minor (two BCD digits) and
// the check byte.
using ParameterBytes = std::array<uint8_t, ParameterBufferSize>;

// Puts the buffer's model letter (byte 256), firmware major digit (257) and
// the two minor BCD digits (258) into characters 2, 5, 7 and 8 of Text,
// which keeps the rest ("RUR V1.00" at first gives "RUB V1.60").
void FormatBufferVersion(std::string& Text, const ParameterBytes& Buffer);

// Bytes 256-259 of a parameter or ramp/soak image (at least 260 bytes): the
// model letter, the firmware version's high and low bytes, and their sum
// modulo 256.
void SetBufferTrailer(std::span<uint8_t> Image, uint8_t Model, uint16_t Firmware);

// Whether byte 259 of the image (at least 260 bytes) is the sum of bytes
// 256-258 modulo 256.
bool BufferTrailerHolds(std::span<const uint8_t> Image);
