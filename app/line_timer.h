#pragma once
// A one-shot timer on the user-interface thread for a request that waits
// for its line; the tool gives the real one, tests a fake.
#include <cstdint>

class LineTimer {
public:
    virtual ~LineTimer() = default;
    // The owner is called back after about Us.
    virtual void Start(int64_t Us) = 0;
    virtual void Stop() = 0;
    // Holds this thread for Us: a last stretch shorter than a timer can time.
    virtual void Pause(int64_t Us) = 0;
};
