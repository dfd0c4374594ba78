#pragma once
// What an open port costs while nothing comes: the port component as the
// program holds it (its triggers delivered through the Qt bridge, a timer
// trigger added but not armed) against a plain descriptor that a thread
// waits on.
#include <chrono>

struct IdleCost {
    double CpuSecondsPerMinute = 0;
    double WakeupsPerSecond = 0;
};

IdleCost IdleOpenPort(std::chrono::milliseconds Time);
IdleCost IdlePlainDescriptor(std::chrono::milliseconds Time);
