#pragma once
// Modbus requests and answers as the simulated stations see them, and their
// ASCII and RTU frames on the line.
#include "sim/line_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Function code and the data after it: no station address, no checksum.
struct Pdu {
    uint8_t Function = 0;
    std::vector<uint8_t> Data;
    bool operator==(const Pdu&) const = default;
};

struct Frame {
    uint8_t Station = 0;
    Pdu Body;
};

namespace modbus_function {
constexpr uint8_t ReadRegisters = 0x03;
constexpr uint8_t WriteRegister = 0x06;
}  // namespace modbus_function

namespace modbus_error {
constexpr uint8_t IllegalFunction = 1;
constexpr uint8_t IllegalAddress = 2;
constexpr uint8_t IllegalValue = 3;
}  // namespace modbus_error

Pdu ExceptionPdu(uint8_t function, uint8_t code);

// The 16-bit word at data[at], high byte first; 0 past the end.
uint16_t WordAt(std::span<const uint8_t> data, size_t at);
void AppendWord(std::vector<uint8_t>& data, uint16_t word);

// The frame when it is well formed and its checksum holds. ASCII: ':', upper-case
// hex pairs, the LRC, CR LF. RTU: the bytes, then the CRC-16 low byte first.
std::optional<Frame> DecodeFrame(FrameMode mode, std::string_view wire);
// The frame on the line; with spoilChecksum its checksum does not hold.
std::string EncodeFrame(FrameMode mode, const Frame& frame, bool spoilChecksum = false);
