#pragma once
// The layer's millisecond clock and its timers counted in ticks of 55 ms.
#include <cstdint>

#include "platform/clock.h"

constexpr int64_t TickMs = 55;
// Cap of every timer duration, in ticks.
constexpr int64_t MaxTimerTicks = 39045157;

struct EventTimer {
    int64_t StartTicks = 0;
    int64_t ExpireTicks = 0;
};

// The clock every timer of the layer reads; tests put a fake in its place.
platform::Clock& LayerClock();
void SetLayerClock(platform::Clock* Replacement);  // nullptr: the steady clock again

int64_t LayerTimeGetTime();  // milliseconds
int64_t NowTicks();

void NewTimer(EventTimer& ET, int64_t Ticks);
void NewTimerSecs(EventTimer& ET, int64_t Secs);
bool TimerExpired(const EventTimer& ET);
int64_t ElapsedTime(const EventTimer& ET);
int64_t RemainingTime(const EventTimer& ET);
int64_t ElapsedTimeInSecs(const EventTimer& ET);
int64_t RemainingTimeInSecs(const EventTimer& ET);

int64_t Secs2Ticks(int64_t Secs);
int64_t MSecs2Ticks(int64_t Ms);
int64_t Ticks2Secs(int64_t Ticks);

// One step of the user-interface message pump, when one is installed;
// returns QuitMessage for a quit, another non-zero value when it handled
// something, 0 for none. The program installs serial/event_loop_yield.h.
constexpr int QuitMessage = 18;
using YieldHook = int (*)();
void SetYieldHook(YieldHook Hook);
int SafeYield();

// Waits Ticks ticks, sleeping; with Yield the message pump turns meanwhile
// and a quit message ends the wait. Returns the last yield's value.
int DelayTicks(int64_t Ticks, bool Yield);

