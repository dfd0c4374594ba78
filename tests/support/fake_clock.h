#pragma once
// A clock that moves only when a test says so; installed as the layer's clock.
#include <atomic>

#include "serial/ticks.h"

class TFakeClock : public platform::Clock {
public:
    TFakeClock() { SetLayerClock(this); }
    ~TFakeClock() override { SetLayerClock(nullptr); }
    int64_t NowMs() const override { return FNow.load(); }
    void Advance(int64_t Ms) { FNow += Ms; }
    void AdvanceTicks(int64_t Ticks) { FNow += Ticks * TickMs; }

private:
    std::atomic<int64_t> FNow{1000 * TickMs};
};
