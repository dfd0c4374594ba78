#pragma once
// Turning the user-interface event loop in the benchmarks: the program's
// handlers run while the benchmark waits.
#include <chrono>
#include <functional>

// Turns the loop until Done holds (looked at every 20 ms) or Limit has
// passed; Done's last value.
bool TurnUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit);
// Turns the loop for the time given.
void TurnFor(std::chrono::milliseconds Time);
