/*
 * Moves bytes through a SerialDevice for tests by retrying its Read or Write until enough bytes
 * have moved; when a call moves nothing, it polls the descriptor until one deadline set for the
 * whole call.
 */
#include "tests/platform/device_io.h"

#include <algorithm>

#include <poll.h>

namespace {
using std::chrono::steady_clock;

bool WaitFor(int fd, short events, steady_clock::time_point until) {
    // Rounded up, so less than a millisecond left still polls for 1 ms rather than 0; a deadline
    // already past returns false without polling.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - steady_clock::now());
    pollfd p{fd, events, 0};
    return left.count() > 0 && poll(&p, 1, static_cast<int>(left.count())) == 1;
}
}  // namespace

std::string ReadDevice(SerialDevice& dev, size_t count, std::chrono::milliseconds limit) {
    const auto until = steady_clock::now() + limit;
    std::string out;
    char buf[512];
    while (out.size() < count) {
        uint32_t err = 0;
        // Never asks for more than the buffer or the bytes still wanted, so the result never grows
        // past count.
        const long got = dev.Read(buf, std::min(sizeof buf, count - out.size()), &err);
        if (got < 0) break;
        out.append(buf, static_cast<size_t>(got));
        if (got == 0 && !WaitFor(dev.Fd(), POLLIN, until)) break;
    }
    return out;
}

bool WriteDevice(SerialDevice& dev, std::string_view bytes) {
    const auto until = steady_clock::now() + std::chrono::seconds(5);
    while (!bytes.empty()) {
        uint32_t err = 0;
        const long put = dev.Write(bytes.data(), bytes.size(), &err);
        if (put < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(put));
        if (put == 0 && !WaitFor(dev.Fd(), POLLOUT, until)) return false;
    }
    return true;
}
