#pragma once
// A station's process value that moves with time, as a furnace's does: a
// slow wave around a level of its own, read at register 0x4700 in tenths.
#include <chrono>
#include <cstdint>
#include <functional>

#include "sim/station.h"

inline constexpr uint16_t PvRegister = 0x4700;

struct PvMotion {
    int Level = 250;  // tenths
    int Swing = 30;   // tenths either side of the level
    std::chrono::milliseconds Period{60'000};
};

// The value in tenths, Elapsed after the motion began.
int16_t PvAt(const PvMotion& Motion, std::chrono::milliseconds Elapsed);

// A motion of its own for each station address, so that traces differ.
PvMotion PvMotionFor(uint8_t Address);

using SimClock = std::function<std::chrono::steady_clock::time_point()>;

// From now on, every read of the station's registers sees the process value
// of the motion at that moment (the register is defined when missing).
void MovePv(Station& S, const PvMotion& Motion, SimClock Clock = std::chrono::steady_clock::now);
