#pragma once
// Running another program to its end.
#include <cstdint>
#include <string>
#include <vector>

// Starts the program at Path with Args as its arguments, each passed as it
// is (no shell sees them), and without this process's open files other
// than standard input, output and error. Waits for it to end and returns
// its exit status, 128 + the signal number when a signal ended it, or -1
// when it could not be started.
int32_t ExecAndWait(const std::string& Path, const std::vector<std::string>& Args);
