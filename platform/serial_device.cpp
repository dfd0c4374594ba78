/*
 * Runs a Linux serial terminal through termios and ioctl. Open claims the line (terminal check,
 * flock, exclusive mode, raw mode) and Close releases it; Apply and Query translate
 * SerialLineSettings to and from termios flags. Read and Write never block, return 0 for nothing
 * now, and on EIO or a hang-up set hungUp_ until the next Open. Controls a driver lacks are
 * flagged so Ask stops issuing them; a pseudo-terminal runs 8 bits without parity and reports the
 * requested frame.
 */
#include "platform/serial_device.h"

#include "platform/sys_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {
struct Rate {
    uint32_t bits;
    speed_t speed;
};

// Only these rates pass Apply; any other BaudRate is InvalidParameter.
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Indexed by DataBits - 5, which Apply range-checks first.
constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};

bool SpeedOf(uint32_t bits, speed_t& speed) {
    for (const Rate& r : kRates)
        if (r.bits == bits) {
            speed = r.speed;
            return true;
        }
    return false;
}

// 0 for a setting with no rate (the hang-up setting).
uint32_t RateOf(speed_t speed) {
    for (const Rate& r : kRates)
        if (r.speed == speed) return r.bits;
    return 0;
}

uint32_t LastError() { return SystemErrorFromErrno(errno); }

// A driver without the control answers one of these; that is no failure.
bool Unsupported(int err) { return err == ENOTTY || err == EINVAL; }

// Makes a freshly opened descriptor ours: a terminal, locked, exclusive, raw.
// Sets *exclusive once exclusive mode is on, so a failure can undo it.
uint32_t TakeLine(int fd, bool* exclusive) {
    // Non-terminals are refused before anything is locked; with LOCK_NB, flock fails at once when
    // another process holds the lock.
    if (!isatty(fd)) return syserr::InvalidFunction;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return LastError();
    // The flag is set only once TIOCEXCL succeeds, so Open undoes exclusive mode only when it was
    // turned on.
    if (ioctl(fd, TIOCEXCL) != 0) return LastError();
    *exclusive = true;
    termios t;
    if (tcgetattr(fd, &t) != 0) return LastError();
    // Raw mode with VMIN and VTIME zero makes read return at once with whatever is buffered, even
    // nothing; CLOCAL ignores modem status and CREAD enables receiving.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return LastError();
    return 0;
}

// Pseudo-terminal slaves (the majors of the Unix 98 ptys).
bool IsPseudoTerminal(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// A descriptor of a hung-up terminal reports POLLHUP without waiting.
bool HangUpPending(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}
}  // namespace

uint32_t ReadLineSettings(int fd, SerialLineSettings& s) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return LastError();
    // The output speed is taken as the rate; a speed not in kRates reads as 0.
    s.BaudRate = RateOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: s.DataBits = 5; break;
    case CS6: s.DataBits = 6; break;
    case CS7: s.DataBits = 7; break;
    default: s.DataBits = 8; break;
    }
    // Parity codes: 0 none, 1 odd, 2 even, 3 and 4 the CMSPAR parities with and without PARODD;
    // Apply uses the same numbering.
    if (!(t.c_cflag & PARENB))
        s.Parity = 0;
    else if (t.c_cflag & CMSPAR)
        s.Parity = (t.c_cflag & PARODD) ? 3 : 4;
    else
        s.Parity = (t.c_cflag & PARODD) ? 1 : 2;
    // Two stop bits on a 5-bit character are one and a half on the wire.
    if (!(t.c_cflag & CSTOPB))
        s.StopBits = 0;
    else
        s.StopBits = s.DataBits == 5 ? 1 : 2;
    s.RtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    s.XonXoffOutput = (t.c_iflag & IXON) != 0;
    s.XonXoffInput = (t.c_iflag & IXOFF) != 0;
    s.XonChar = t.c_cc[VSTART];
    s.XoffChar = t.c_cc[VSTOP];
    return 0;
}

SerialDevice::~SerialDevice() { Close(); }

uint32_t SerialDevice::Open(const std::string& path) {
    // A previous line is released first, so after a failed Open the object is closed.
    Close();
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LastError();
    bool exclusive = false;
    uint32_t rc = TakeLine(fd, &exclusive);
    // fd_ is not yet set, so Close would not see this descriptor; it is undone here instead,
    // exclusive mode first.
    if (rc != 0) {
        if (exclusive) ioctl(fd, TIOCNXCL);
        ::close(fd);
        return rc;
    }
    // Per-line state is reset: the hang-up mark, the missing-control flags and the recorded frame.
    fd_ = fd;
    hungUp_ = false;
    linesMissing_ = controlMissing_ = countsMissing_ = outQueueMissing_ = false;
    pseudo_ = IsPseudoTerminal(fd);
    frameBits_ = 8;
    frameParity_ = 0;
    return 0;
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    // Exclusive mode outlives this descriptor while anyone else still holds
    // the terminal; left on, it would refuse the next open by a plain user.
    ioctl(fd_, TIOCNXCL);
    // Unlock explicitly: a forked child may share the lock until it execs.
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

uint32_t SerialDevice::Apply(const SerialLineSettings& s) {
    speed_t speed;
    // Everything is checked before tcgetattr, so a bad value leaves the line untouched.
    if (!SpeedOf(s.BaudRate, speed) || s.DataBits < 5 || s.DataBits > 8 || s.Parity > 4 ||
        s.StopBits > 2)
        return syserr::InvalidParameter;
    termios t;
    if (tcgetattr(fd_, &t) != 0) return LastError();
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Only these bits are cleared; CLOCAL and CREAD set by Open stay.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // A pseudo-terminal carries whole bytes and refuses any other frame:
    // it keeps what was asked for, to report it back.
    const uint8_t parity = pseudo_ ? 0 : s.Parity;
    t.c_cflag |= pseudo_ ? CS8 : kSizes[s.DataBits - 5];
    switch (parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // Any nonzero StopBits sets CSTOPB; with 5 data bits that is one and a half.
    if (s.StopBits != 0) t.c_cflag |= CSTOPB;
    if (s.RtsCtsFlow) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.XonXoffOutput) t.c_iflag |= IXON;
    if (s.XonXoffInput) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = s.XonChar;
    t.c_cc[VSTOP] = s.XoffChar;
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return LastError();
    // Recorded only after tcsetattr succeeds, so Query reports the last accepted request.
    frameBits_ = s.DataBits;
    frameParity_ = s.Parity;
    return 0;
}

uint32_t SerialDevice::Query(SerialLineSettings& s) const {
    // A pseudo-terminal reports the recorded frame, not termios: after a 7-bit, two-stop request
    // it reads back DataBits 7 and StopBits 2 though it holds CS8.
    if (const uint32_t rc = ReadLineSettings(fd_, s); rc != 0 || !pseudo_) return rc;
    s.DataBits = frameBits_;
    s.Parity = frameParity_;
    if (s.StopBits != 0) s.StopBits = frameBits_ == 5 ? 1 : 2;
    return 0;
}

// Always -1, for callers to return directly; hungUp_ stays set until the next Open.
long SerialDevice::Failed(int errnum, uint32_t* err) {
    // EIO is what a terminal answers once its far side has gone.
    if (errnum == EIO) {
        hungUp_ = true;
        *err = syserr::GenFailure;
    } else {
        *err = SystemErrorFromErrno(errnum);
    }
    return -1;
}

long SerialDevice::Read(void* buf, size_t n, uint32_t* err) {
    for (;;) {
        ssize_t got = ::read(fd_, buf, n);
        if (got > 0) return got;
        // EINTR retries; EAGAIN means no data yet and returns 0 without touching err.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return 0;
        if (got < 0) return Failed(errno, err);
        // In raw mode without a minimum, 0 is also the answer to "nothing now".
        if (!HangUpPending(fd_)) return 0;
        return Failed(EIO, err);
    }
}

long SerialDevice::Write(const void* buf, size_t n, uint32_t* err) {
    for (;;) {
        ssize_t put = ::write(fd_, buf, n);
        // A partial write returns the count taken; EAGAIN, a full output buffer, returns 0.
        if (put >= 0) return put;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        return Failed(errno, err);
    }
}

bool SerialDevice::Ask(unsigned long request, void* arg, std::atomic<bool>& missing) const {
    // A control marked missing is not tried again until Open resets the flag; other errors leave
    // errno for the caller's LastError.
    if (missing.load(std::memory_order_relaxed)) return false;
    if (ioctl(fd_, request, arg) == 0) return true;
    if (Unsupported(errno)) missing = true;
    return false;
}

uint32_t SerialDevice::InputQueued() const {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint32_t SerialDevice::OutputQueued() const {
    int n = 0;
    return Ask(TIOCOUTQ, &n, outQueueMissing_) && n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint8_t SerialDevice::ModemLines() const {
    int bits = 0;
    if (!Ask(TIOCMGET, &bits, linesMissing_)) return 0;
    uint8_t lines = 0;
    // Only the four status inputs map, to 0x10 through 0x80; a driver without TIOCMGET gives 0.
    if (bits & TIOCM_CTS) lines |= 0x10;
    if (bits & TIOCM_DSR) lines |= 0x20;
    if (bits & TIOCM_RNG) lines |= 0x40;
    if (bits & TIOCM_CAR) lines |= 0x80;
    return lines;
}

uint32_t SerialDevice::SetModemLine(int line, bool on) {
    // Success, or a driver without modem control, both return 0; any other failure returns the
    // code from errno.
    if (Ask(on ? TIOCMBIS : TIOCMBIC, &line, controlMissing_) || controlMissing_) return 0;
    return LastError();
}

uint32_t SerialDevice::SetDtr(bool on) { return SetModemLine(TIOCM_DTR, on); }

uint32_t SerialDevice::SetRts(bool on) { return SetModemLine(TIOCM_RTS, on); }

uint32_t SerialDevice::SetBreak(bool on) {
    return ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : LastError();
}

uint32_t SerialDevice::PurgeInput() { return tcflush(fd_, TCIFLUSH) == 0 ? 0 : LastError(); }

uint32_t SerialDevice::PurgeOutput() { return tcflush(fd_, TCOFLUSH) == 0 ? 0 : LastError(); }

uint32_t SerialDevice::ErrorCounts(LineErrorCounts& counts) const {
    // Zeroed first, so a driver without TIOCGICOUNT yields all zeros with success.
    counts = {};
    serial_icounter_struct ic{};
    if (!Ask(TIOCGICOUNT, &ic, countsMissing_)) return countsMissing_ ? 0 : LastError();
    counts.Overrun = static_cast<uint32_t>(ic.overrun);
    counts.Parity = static_cast<uint32_t>(ic.parity);
    counts.Framing = static_cast<uint32_t>(ic.frame);
    counts.Break = static_cast<uint32_t>(ic.brk);
    counts.BufferOverrun = static_cast<uint32_t>(ic.buf_overrun);
    return 0;
}
