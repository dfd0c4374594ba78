#pragma once
// Whole Modbus frames of the tools: a request framed for the line, and a
// reply taken apart with its checksum checked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/comm_settings.h"

// The station, function and data of Body framed: ASCII ':' + upper-case hex
// pairs + LRC + CR LF; RTU the bytes + CRC-16, low byte first.
std::vector<uint8_t> FrameRequest(CommMode Mode, std::span<const uint8_t> Body);

struct ModbusReply {
    enum class Fault { None, Malformed, Checksum };
    Fault Result = Fault::Malformed;
    // Station, function and what follows, without the checksum.
    std::vector<uint8_t> Body;
};

// A reply as it came. ASCII: ':', an even number of hex digits (station,
// function, data, LRC), CR LF, and nothing else, else Malformed; the LRC
// must hold, else Checksum. RTU: at least station, function and CRC
// (else Malformed), and the CRC over all bytes before it must hold.
ModbusReply ReadReply(CommMode Mode, std::span<const uint8_t> Raw);

// The length on the line of a sound answer to Request: a read (function 3)
// of n words, a single write's echo (6), or the answer to a bit read (2), a
// bit write (5) or a multi-word write (0x10); 0 for any other request, whose
// answer has no length to foresee.
size_t AnswerLengthOf(CommMode Mode, std::span<const uint8_t> Request);
