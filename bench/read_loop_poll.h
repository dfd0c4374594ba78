#pragma once
// The reference: a plain read loop, alone on the user-interface thread,
// sending requests on the paced line and reading each answer with blocking
// reads until it is whole.
#include <string>
#include <vector>

#include "bench/paced_poll.h"

// Sends the requests in turn (with the RTU gap where the monitor keeps it)
// and measures the exchanges of all but the first and the last.
PollRun RunReadLoopPoll(const PollSetup& Setup, const std::vector<std::string>& Requests);
