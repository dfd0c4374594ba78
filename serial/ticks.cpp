/*
 * Keeps the layer's replaceable clock and yield hook in atomics and builds tick timers on them.
 * Every timer reads NowTicks, which is the clock's milliseconds divided by TickMs. DelayTicks
 * waits on such a timer and can pump the hook while it waits.
 */
#include "serial/ticks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<platform::Clock*> gClock{nullptr};
std::atomic<YieldHook> gYield{nullptr};
}  // namespace

platform::Clock& LayerClock() {
    platform::Clock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : platform::SteadyClock();
}

void SetLayerClock(platform::Clock* Replacement) { gClock.store(Replacement, std::memory_order_release); }

int64_t LayerTimeGetTime() { return LayerClock().NowMs(); }

int64_t NowTicks() { return LayerTimeGetTime() / TickMs; }

void NewTimer(EventTimer& ET, int64_t Ticks) {
    ET.StartTicks = NowTicks();
    // Durations above MaxTimerTicks are clipped to it.
    ET.ExpireTicks = ET.StartTicks + std::min(Ticks, MaxTimerTicks);
}

void NewTimerSecs(EventTimer& ET, int64_t Secs) { NewTimer(ET, Secs2Ticks(Secs)); }

// The test is strictly greater: a 1-tick timer started at tick 100 expires only at tick 102.
bool TimerExpired(const EventTimer& ET) { return NowTicks() > ET.ExpireTicks; }

int64_t ElapsedTime(const EventTimer& ET) { return NowTicks() - ET.StartTicks; }

int64_t RemainingTime(const EventTimer& ET) { return std::max<int64_t>(ET.ExpireTicks - NowTicks(), 0); }

int64_t ElapsedTimeInSecs(const EventTimer& ET) { return Ticks2Secs(ElapsedTime(ET)); }

int64_t RemainingTimeInSecs(const EventTimer& ET) { return Ticks2Secs(RemainingTime(ET)); }

int64_t Secs2Ticks(int64_t Secs) { return Secs * 1675 / 92; }

int64_t MSecs2Ticks(int64_t Ms) { return Ms * 1675 / 92000; }

// Adding 9 rounds near-whole results up: 182 ticks gives 191 * 92 / 1675 = 10 s, matching
// Secs2Ticks(10) = 182, where 182 * 92 / 1675 alone would give 9.
int64_t Ticks2Secs(int64_t Ticks) { return (Ticks + 9) * 92 / 1675; }

void SetYieldHook(YieldHook Hook) { gYield.store(Hook); }

int SafeYield() {
    YieldHook hook = gYield.load();
    return hook ? hook() : 0;
}

int DelayTicks(int64_t Ticks, bool Yield) {
    // Zero or negative ticks return at once, without yielding.
    if (Ticks < 1) return 0;
    EventTimer et;
    NewTimer(et, Ticks);
    int last = 0;
    while (!TimerExpired(et)) {
        if (Yield) {
            last = SafeYield();
            if (last == QuitMessage) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(Yield ? 1 : 5));
    }
    return last;
}
