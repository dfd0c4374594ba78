#pragma once
// The ramp/soak table file (*.r$s), all words high byte first, the
// settings as the low byte of each value:
//   8 patterns of 8 steps, 285 bytes: step counts, loop counts and links
//   (8 each), the 64 steps (set point, time), the start pattern, trailer;
//   16 of 16, 1078 bytes: the 256 steps, step counts, loop counts and links
//   (16 each), the start pattern and step, trailer.
// Files carry no model mark: the device's model says which is written and
// which is expected.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/ramp_soak/ramp_program.h"

size_t RampFileSize(RampKind Kind);

std::vector<uint8_t> BuildRampFile(const RampProgram& Program, RampKind Kind);

// The program of a file of exactly the kind's size with the trailer whose
// values are all in their ranges; nothing for any other.
std::optional<RampProgram> ParseRampFile(std::span<const uint8_t> Bytes, RampKind Kind);
