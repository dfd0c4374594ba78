#pragma once
// The ramp/soak programs a controller holds, as single registers:
// - models other than 'G', 8 patterns of 8 steps: the start pattern, step
//   counts, loop counts and links in 0x4767-0x477F, the set point and time
//   of step k in 0x4780 + 2k and 0x4781 + 2k. The 64 steps also read as a
//   256-byte program image behind register 0x474D: each read of it answers
//   (index << 8) | byte and moves on round the image (per step the set
//   point's high and low byte, then the time's).
// - model 'G', 16 patterns of 16 steps: the set point and time of step k in
//   0x1200 + 2k and 0x1201 + 2k, step counts, loop counts and links in
//   0x1400-0x142F, the start step in 0x4760 and the start pattern in 0x4767.
#include "sim/station.h"

#include <cstdint>

namespace ramp_registers {
constexpr uint16_t StartPattern = 0x4767;
constexpr uint16_t StartStep = 0x4760;
constexpr uint16_t StepsSmall = 0x4780;
constexpr uint16_t ImageSmall = 0x474D;
constexpr uint16_t StepsLarge = 0x1200;
constexpr uint16_t SettingsLarge = 0x1400;
}  // namespace ramp_registers

// Gives the station the registers of its programs, holding a short program
// that heats, holds, heats again and holds (pattern 0), then runs pattern 1
// twice and ends. Large: model 'G''s 16 of 16.
void AddRampPrograms(Station& S, bool Large);
