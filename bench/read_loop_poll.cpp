/*
 * Measures the reference poll. The calling thread writes each request to the simulated bus's
 * pseudo-terminal and blocks in poll and read until the answer is whole. The line's recorded
 * exchanges then give the figures. OpenLine sets the terminal raw, Whole decides when an answer
 * has ended, and Exchange does one round trip. RunReadLoopPoll drives them in order and reads CPU
 * time over the measured exchanges only.
 */
#include "bench/read_loop_poll.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "monitor/monitor_constants.h"

using namespace std::chrono;

namespace {
speed_t Speed(uint32_t Baud) {
    switch (Baud) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    // Any rate not listed falls to 38400.
    default: return B38400;
    }
}

// The line raw at the controllers' bit rate and stop bits.
int OpenLine(const std::string& Path, const LineFormat& Format) {
    const int fd = open(Path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) throw std::runtime_error("cannot open the pseudo-terminal");
    cfmakeraw(&t);
    cfsetspeed(&t, Speed(Format.Baud));
    if (Format.StopBits == 2) t.c_cflag |= CSTOPB;
    // With VMIN 1 and VTIME 0, a read blocks until at least one byte arrives, with no inter-byte
    // timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) throw std::runtime_error("cannot set the pseudo-terminal up");
    return fd;
}

// An ASCII answer ends at its LF; an RTU one at the length its function
// byte and byte count give.
bool Whole(FrameMode Mode, const std::string& Got) {
    if (Mode == FrameMode::Ascii) return !Got.empty() && Got.back() == '\n';
    if (Got.size() < 3) return false;
    const auto function = static_cast<uint8_t>(Got[1]);
    // An exception answer (function's high bit set) is 5 bytes, a function 3 answer is its byte
    // count plus 5, and any other is 8; a count of 4 gives 9 bytes.
    const size_t length = function & 0x80 ? 5 : function == 0x03 ? static_cast<uint8_t>(Got[2]) + 5u : 8u;
    return Got.size() >= length;
}

void Exchange(int Fd, FrameMode Mode, const std::string& Request) {
    if (write(Fd, Request.data(), Request.size()) != static_cast<ssize_t>(Request.size()))
        throw std::runtime_error("write failed");
    std::string answer;
    char buf[256];
    while (!Whole(Mode, answer)) {
        pollfd p{Fd, POLLIN, 0};
        // Each wait for more bytes is held to 2000 ms, so a silent line throws instead of hanging.
        if (poll(&p, 1, 2000) != 1) throw std::runtime_error("no answer");
        const ssize_t n = read(Fd, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("read failed");
        answer.append(buf, static_cast<size_t>(n));
    }
}
}  // namespace

PollRun RunReadLoopPoll(const PollSetup& Setup, const std::vector<std::string>& Requests) {
    SimBus bus;
    ServePaced(bus, Setup);
    const int fd = OpenLine(bus.SlavePath(), Setup.Format);
    PacedLine& line = bus.Line();
    line.RecordExchanges(true);
    const bool gap = MandatedGap(Setup).count() != 0;
    steady_clock::time_point answered;
    double cpuFrom = 0, cpuUsed = 0;
    for (size_t i = 0; i < Requests.size(); ++i) {
        // The exchanges measured are all but the first and the last.
        if (i == 1) cpuFrom = ProgramCpuSeconds(bus);
        if (i + 1 == Requests.size()) cpuUsed = ProgramCpuSeconds(bus) - cpuFrom;
        // The pause runs from the end of the previous answer, not from this request's write.
        if (gap && i > 0) std::this_thread::sleep_until(answered + milliseconds(RtuGapMs));
        Exchange(fd, Setup.Format.Mode, Requests[i]);
        answered = steady_clock::now();
    }
    close(fd);
    // With n requests, exchanges 1 to n-2 are measured; the last request only closes the time and
    // turnaround of the one before it.
    const size_t count = Requests.size() - 2;
    PollRun run = Figures(line.Exchanges(), 1, count, line.CharacterTime(), MandatedGap(Setup));
    run.CpuPerExchange = cpuUsed / static_cast<double>(count);
    return run;
}
