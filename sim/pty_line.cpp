/*
 * Opens a pseudo-terminal pair and keeps both ends open. The test side speaks on the master with
 * non-blocking reads and writes that poll for readiness until a deadline. Write and the Read
 * methods build on WriteAll and ReadSome, which both give up once CloseAll has closed the line.
 */
#include "sim/pty_line.h"

#include "platform/serial_device.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The deadline that Write gives WriteAll for all of its bytes.
constexpr milliseconds kWriteLimit{5000};

// Milliseconds left until the deadline, rounded up, for poll().
int MsUntil(steady_clock::time_point until) {
    // Rounded up so that poll does not wake before the deadline. Once the deadline has passed, 0
    // makes poll only check readiness.
    const auto left = until - steady_clock::now();
    if (left <= steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

[[noreturn]] void Fail(int err, const char* what) {
    throw std::system_error(err, std::generic_category(), what);
}
}  // namespace

PtyLine::PtyLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) Fail(errno, "posix_openpt");
    char name[128];
    // Errors are gathered in err instead of thrown at once, so that CloseAll can release whatever
    // was opened. ptsname_r returns its error number rather than setting errno.
    int err = 0;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        err = errno;
    else
        err = ptsname_r(master_, name, sizeof name);
    if (err == 0) {
        slavePath_ = name;
        slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave_ < 0) err = errno;
    }
    // Terminal settings asked of the master act on the slave's side: this
    // makes the line raw for the program before it first opens it.
    termios t;
    if (err == 0 && tcgetattr(master_, &t) != 0) err = errno;
    if (err == 0) {
        cfmakeraw(&t);
        if (tcsetattr(master_, TCSANOW, &t) != 0) err = errno;
    }
    if (err != 0) {
        CloseAll();
        Fail(err, "pseudo-terminal set-up");
    }
}

PtyLine::~PtyLine() { CloseAll(); }

void PtyLine::CloseAll() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    slave_ = master_ = -1;
}

void PtyLine::CloseFarSide() { CloseAll(); }

bool PtyLine::WriteAll(std::string_view bytes, Deadline until) {
    while (!bytes.empty()) {
        if (master_ < 0) return false;
        // A partial write drops what went and tries the rest. When nothing went, poll waits for
        // room until the deadline, and a timeout gives false.
        const ssize_t put = write(master_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<size_t>(put));
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{master_, POLLOUT, 0};
        if (poll(&p, 1, MsUntil(until)) == 0) return false;
    }
    return true;
}

bool PtyLine::Write(std::string_view bytes) {
    return WriteAll(bytes, steady_clock::now() + kWriteLimit);
}

bool PtyLine::WriteChunks(std::string_view bytes, const std::vector<size_t>& sizes,
                          milliseconds pause) {
    auto size = sizes.begin();
    while (!bytes.empty()) {
        // Sizes are taken in order and clipped to what is left: 10 bytes with sizes {3, 4} go as
        // 3, 4 and then 3.
        const size_t n = size != sizes.end() ? std::min(*size++, bytes.size()) : bytes.size();
        if (!Write(bytes.substr(0, n))) return false;
        bytes.remove_prefix(n);
        // The pause is the point: the program must see the pieces arrive apart.
        if (!bytes.empty()) std::this_thread::sleep_for(pause);
    }
    return true;
}

bool PtyLine::ReadSome(std::string& out, size_t max, Deadline until) {
    char buf[4096];
    for (;;) {
        if (master_ < 0) return false;
        // One successful read of at most 4096 bytes is enough to return true.
        const ssize_t got = read(master_, buf, std::min(max, sizeof buf));
        if (got > 0) {
            out.append(buf, static_cast<size_t>(got));
            return true;
        }
        // Anything but "nothing yet" ends the reading: while this line holds
        // the slave, the master reports no hang-up.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, MsUntil(until)) == 0) return false;
    }
}

std::string PtyLine::ReadFor(size_t count, milliseconds limit) {
    const Deadline until = steady_clock::now() + limit;
    std::string out;
    while (out.size() < count && ReadSome(out, count - out.size(), until)) {
    }
    return out;
}

std::string PtyLine::ReadUntilIdle(milliseconds idle, milliseconds limit) {
    const Deadline until = steady_clock::now() + limit;
    std::string out;
    if (!ReadSome(out, SIZE_MAX, until)) return out;
    // After the first byte, each wait lasts idle from now but never runs past the overall limit,
    // so a steady stream still stops at the limit.
    while (ReadSome(out, SIZE_MAX, std::min(until, steady_clock::now() + idle))) {
    }
    return out;
}

std::string PtyLine::ReadAvailable(milliseconds limit) {
    std::string out;
    ReadSome(out, SIZE_MAX, steady_clock::now() + limit);
    return out;
}

uint32_t PtyLine::LineSpeed() const {
    SerialLineSettings s;
    // Zero when the master is closed or its settings cannot be read.
    return master_ >= 0 && ReadLineSettings(master_, s) == 0 ? s.BaudRate : 0;
}

int PtyLine::StopBits() const {
    SerialLineSettings s;
    if (master_ < 0 || ReadLineSettings(master_, s) != 0) return 0;
    // A StopBits of 0 in the settings stands for one stop bit, and anything else for two.
    return s.StopBits == 0 ? 1 : 2;
}
