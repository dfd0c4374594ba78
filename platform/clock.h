#pragma once
// Monotonic millisecond time for the serial layer and the tools.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back and never wraps.
    virtual int64_t NowMs() const = 0;
};

// The machine's steady clock.
Clock& SteadyClock();

}  // namespace platform
