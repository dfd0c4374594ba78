#pragma once
// Checking a reply as the request engine receives it. No widgets, no state.
#include <cstdint>
#include <span>

#include "app/comm_settings.h"

// Turns a reply into bytes: RTU bytes stay as they came; an ASCII reply's hex
// pairs after ':' (the LRC included) become bytes in place, at the front of
// the buffer. Gives the number of bytes, or -1 for an ASCII reply that does
// not begin with ':' or holds less than station, function and LRC.
int ReplyToBytes(CommMode Mode, std::span<uint8_t> Buffer, int Count);

// RTU: the CRC-16 of all bytes but the last two is the last two, low byte
// first (a reply of fewer than 4 bytes fails). ASCII: the bytes, LRC
// included, add up to 0 modulo 256.
bool ChecksumHolds(CommMode Mode, std::span<const uint8_t> Bytes);

// A read answer's byte count (byte 2) agrees with what came after it.
bool ByteCountFits(CommMode Mode, std::span<const uint8_t> Bytes);

// The reply is the exact echo of the request sent: RTU all 8 bytes; ASCII
// the 7 bytes of the request's text, LRC included.
bool EchoMatches(CommMode Mode, std::span<const uint8_t> Reply, std::span<const uint8_t> Request);
