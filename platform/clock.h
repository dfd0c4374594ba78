#pragma once
// Monotonic time for the serial layer and the tools.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back and never wraps.
    virtual int64_t NowMs() const = 0;
    // The same time in microseconds, for pauses shorter than a millisecond.
    virtual int64_t NowUs() const { return NowMs() * 1000; }
};

// The machine's steady clock.
Clock& SteadyClock();

}  // namespace platform
