#pragma once
// A clock that moves only when a test says so; installed as the layer's clock.
#include <atomic>

#include "serial/ticks.h"

class TFakeClock : public platform::Clock {
public:
    TFakeClock() { SetLayerClock(this); }
    ~TFakeClock() override { SetLayerClock(nullptr); }
    int64_t NowMs() const override { return FNowUs.load() / 1000; }
    int64_t NowUs() const override { return FNowUs.load(); }
    void Advance(int64_t Ms) { FNowUs += Ms * 1000; }
    void AdvanceUs(int64_t Us) { FNowUs += Us; }
    void AdvanceTicks(int64_t Ticks) { FNowUs += Ticks * TickMs * 1000; }

private:
    std::atomic<int64_t> FNowUs{1000 * TickMs * 1000};
};
