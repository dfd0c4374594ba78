#pragma once
// The monitor polling one controller on a paced line that stray bytes
// disturb, side by side with the same line clean: requests per second over
// a fixed time, for a monitor that may send nothing at all.
#include "bench/paced_poll.h"

// Runs the clean line, a 0x00 after every answer and a 0x00 every 300 ms in
// turn, Runs times, and prints the rates, their ratios to the clean line's
// run by run, and what the monitor counted meanwhile. The setup's rounds
// are not used.
void RunNoisyPolling(const PollSetup& Setup, int Runs);
