/*
 * Measures the CPU time and context switches a process spends while a serial line is open and
 * nothing arrives, held in two ways. Both open the slave side of a pseudo-terminal that nothing
 * writes to, then call Measure. Measure turns the user-interface loop for a settling time, then
 * for the measured time, reading getrusage before and after. One way holds the port component with
 * a trigger handler and a timer trigger. The other holds a thread blocked in poll() on the
 * descriptor and an event fd that stops it.
 */
#include "bench/idle_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "bench/ui_wait.h"
#include "platform/event_fd.h"
#include "serial/com_port.h"
#include "sim/pty_line.h"

using namespace std::chrono;

namespace {
// Let the open settle before measuring.
constexpr milliseconds kSettle{200};

// The process's CPU time and its threads' context switches: every wake-up
// of a thread that waits ends in one.
struct Usage {
    double Cpu;
    long Switches;
};

Usage Now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    // Voluntary and involuntary switches are added together.
    return {secs(u.ru_utime) + secs(u.ru_stime), u.ru_nvcsw + u.ru_nivcsw};
}

// The user-interface loop turns while measured, as in the program.
IdleCost Measure(milliseconds Time) {
    TurnFor(kSettle);
    const Usage before = Now();
    const auto start = steady_clock::now();
    TurnFor(Time);
    const Usage after = Now();
    const double seconds = duration<double>(steady_clock::now() - start).count();
    // CPU is scaled to seconds per minute: 0.01 s used over 2 s gives 0.3 s/min.
    return {(after.Cpu - before.Cpu) / seconds * 60, static_cast<double>(after.Switches - before.Switches) / seconds};
}
}  // namespace

IdleCost IdleOpenPort(milliseconds Time) {
    PtyLine line;
    // COM number 1 is mapped to the slave path through the environment before the port is given
    // that number and opened.
    setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1);
    IdleCost cost;
    {
        TComPort port;
        port.SetComNumber(1);
        port.SetOnTrigger([](TCustomComPort&, uint16_t, uint16_t, uint16_t) {});
        port.SetOpen(true);
        port.SetTimerTrigger(port.AddTimerTrigger(), 10, false);
        cost = Measure(Time);
    }
    unsetenv("TCCOMM_PORTS");
    return cost;
}

IdleCost IdlePlainDescriptor(milliseconds Time) {
    PtyLine line;
    const int fd = open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    EventFd stop;
    std::thread reader([&] {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
        // The loop ends when poll fails, when the stop fd becomes readable, or when a read returns
        // end of file or an error.
        while (poll(fds, 2, -1) >= 0 && !fds[1].revents) {
            char buf[64];
            if (fds[0].revents && read(fd, buf, sizeof buf) <= 0) break;
        }
    });
    const IdleCost cost = Measure(Time);
    // poll waits with no timeout, so the reader would never return without this signal.
    stop.Signal();
    reader.join();
    // The descriptor is closed only after the thread reading it has been joined.
    close(fd);
    return cost;
}
