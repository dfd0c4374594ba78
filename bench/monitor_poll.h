#pragma once
// The parameter monitor as the program runs it (its window, engine and
// serial layer, handlers on the user-interface thread) polling simulated
// controllers on the paced line.
#include <string>
#include <vector>

#include "bench/paced_poll.h"

struct MonitorPoll {
    PollRun Run;
    // The requests of the run's steady polling, one more than measured and
    // one before, for the reference to send alike.
    std::vector<std::string> Requests;
    // Errors the monitor counted while measured (none expected).
    uint32_t Errors = 0;
};

// Starts every controller's slot, waits until each is identified and the
// selected one's page has been read, measures the setup's rounds of the
// polling that follows, and stops the slots again.
MonitorPoll RunMonitorPoll(const PollSetup& Setup);
