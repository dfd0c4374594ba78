/*
 * Tests the serial device wrapper against a pseudo-terminal line. The OpenLine fixture first cooks
 * the terminal as an interactive session would leave it and then opens it with a SerialDevice, so
 * each fixture test starts from a non-raw terminal held by one device. Tests drive the device
 * through Apply, Query, Read, Write and the purge and line-control calls, and check what arrives
 * at the far side through the PtyLine. Open failures and the exclusive hold are checked in forked
 * children, which can drop root so that file mode and the hold decide the result rather than
 * root's rights.
 */
#include "platform/serial_device.h"

#include "platform/sys_errors.h"
#include "sim/pty_line.h"
#include "tests/platform/device_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Exit code a child uses when it cannot drop to the unprivileged user; callers compare against it
// to skip the test instead of failing it.
constexpr int kCouldNotDrop = 250;

// Opens path in a child process, as an unprivileged user when asked and run
// as root; the child's exit code is Open's result.
int OpenInChild(const std::string& path, bool plainUser) {
    // Only the child calls Open, so any descriptor or hold it takes ends when the child exits and
    // never reaches the test process.
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups are cleared first, then gid, then uid, because once setuid drops root the other
        // two calls would be refused.
        if (plainUser && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(kCouldNotDrop);
        SerialDevice dev;
        // An exit status carries only the low 8 bits of Open's code, so the comparisons in the
        // tests rely on codes below 256.
        _exit(static_cast<int>(dev.Open(path)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches neither 0 nor any expected error code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls done every millisecond for up to five seconds and returns false once the deadline passes,
// so a test fails instead of hanging.
bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// All 256 byte values from 0 to 255 in order, control characters and the XON/XOFF codes among
// them.
std::string EveryByte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

// Sets only the four framing fields; every other field keeps the default of SerialLineSettings.
SerialLineSettings Line(uint32_t rate, uint8_t dataBits, uint8_t parity, uint8_t stopBits) {
    SerialLineSettings s;
    s.BaudRate = rate;
    s.DataBits = dataBits;
    s.Parity = parity;
    s.StopBits = stopBits;
    return s;
}

// Leaves the terminal as an interactive session would: echo, line editing,
// signals, CR/LF translation and XON/XOFF.
void Cook(const std::string& path) {
    // Opened non-blocking so the open does not wait on the line; the fixture relies on the
    // settings made here outlasting this close.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(0, tcgetattr(fd, &t));
    t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
    t.c_oflag |= OPOST | ONLCR;
    t.c_iflag |= ICRNL | IXON;
    ASSERT_EQ(0, tcsetattr(fd, TCSANOW, &t));
    close(fd);
}

// A line left cooked by an earlier user, opened by the device.
class OpenLine : public testing::Test {
protected:
    void SetUp() override {
        // Cooking before opening makes the tests show that Open itself puts the line into raw mode
        // instead of finding it so.
        ASSERT_NO_FATAL_FAILURE(Cook(line.SlavePath()));
        ASSERT_EQ(0u, dev.Open(line.SlavePath()));
    }

    PtyLine line;
    SerialDevice dev;
};

// Raw both ways: no byte is translated, swallowed or echoed, control
// characters and XON/XOFF included.
TEST_F(OpenLine, CarriesEveryByteValueUnchangedBothWays) {
    // Eight data bits, so every one of the 256 values fits in a frame.
    ASSERT_EQ(0u, dev.Apply(Line(19200, 8, 0, 0)));
    const std::string all = EveryByte();
    ASSERT_TRUE(WriteDevice(dev, all));
    EXPECT_EQ(all, line.ReadFor(all.size(), 5s));
    ASSERT_TRUE(line.Write(all));
    EXPECT_EQ(all, ReadDevice(dev, all.size(), 5s));
    // A one-byte read must time out empty after 50 ms; any byte here would be the device echoing
    // what the line wrote to it.
    EXPECT_EQ("", line.ReadFor(1, 50ms)) << "echoed back";
}

TEST_F(OpenLine, RateAndStopBitsReachTheFarSide) {
    struct Case {
        uint32_t rate;
        uint8_t stopBits;
        int onWire;
    };
    // stopBits is the code handed to Apply and onWire the count the far side reports: code 0 gives
    // one stop bit, code 2 gives two, at every rate up to 4000000.
    for (const Case& c : {Case{2400, 0, 1}, {9600, 2, 2}, {38400, 0, 1}, {115200, 2, 2},
                          {4000000, 0, 1}}) {
        SCOPED_TRACE(c.rate);
        // Seven data bits and parity code 2 stay the same in every case, so only the rate and the
        // stop bits change between cases.
        ASSERT_EQ(0u, dev.Apply(Line(c.rate, 7, 2, c.stopBits)));
        SerialLineSettings back;
        ASSERT_EQ(0u, dev.Query(back));
        EXPECT_EQ(c.rate, back.BaudRate);
        EXPECT_EQ(c.stopBits, back.StopBits);
        EXPECT_EQ(c.rate, line.LineSpeed());
        EXPECT_EQ(c.onWire, line.StopBits());
    }
}

// Query hands back the data bits and parity as applied even where the terminal cannot carry them;
// with 5 data bits stop code 2 reads back as 1, with 7 or 8 it reads back as 2.
TEST_F(OpenLine, FramesAPseudoTerminalCannotCarryAreKeptAndReadBack) {
    // Same rate each time: the line has nothing else to change.
    for (auto [bits, parity] : {std::pair{7, 2}, {8, 2}, {7, 0}, {8, 1}, {5, 0}}) {
        // The trace label joins both values, so 7 bits with parity 2 shows as 72.
        SCOPED_TRACE(bits * 10 + parity);
        ASSERT_EQ(0u, dev.Apply(Line(9600, bits, parity, 2)));
        SerialLineSettings back;
        ASSERT_EQ(0u, dev.Query(back));
        EXPECT_EQ(bits, back.DataBits);
        EXPECT_EQ(parity, back.Parity);
        EXPECT_EQ(bits == 5 ? 1 : 2, back.StopBits);
    }
}

TEST_F(OpenLine, FlowSettingsReadBack) {
    for (bool on : {true, false}) {
        SerialLineSettings s = Line(9600, 8, 0, 0);
        s.XonXoffOutput = on;
        // Output and input XON/XOFF are set opposite each other, so a read-back that swapped them
        // would fail.
        s.XonXoffInput = !on;
        s.RtsCtsFlow = on;
        // The on round uses 0x05 and 0x06 instead of the usual 0x11 and 0x13, so a read-back of
        // fixed characters would fail.
        s.XonChar = on ? 0x05 : 0x11;
        s.XoffChar = on ? 0x06 : 0x13;
        ASSERT_EQ(0u, dev.Apply(s));
        SerialLineSettings back;
        ASSERT_EQ(0u, dev.Query(back));
        EXPECT_EQ(s.XonXoffOutput, back.XonXoffOutput);
        EXPECT_EQ(s.XonXoffInput, back.XonXoffInput);
        EXPECT_EQ(s.RtsCtsFlow, back.RtsCtsFlow);
        EXPECT_EQ(s.XonChar, back.XonChar);
        EXPECT_EQ(s.XoffChar, back.XoffChar);
    }
}

TEST_F(OpenLine, RefusedSettingLeavesTheLineAsItWas) {
    // A known state of 19200 with stop code 2 to compare against after each refused Apply.
    ASSERT_EQ(0u, dev.Apply(Line(19200, 8, 0, 2)));
    // Each bad setting differs from a valid one in a single field: rates 14400 and 0, 4 and 9 data
    // bits, parity code 5, stop code 3.
    for (const SerialLineSettings& bad :
         {Line(14400, 8, 0, 0), Line(0, 8, 0, 0), Line(9600, 4, 0, 0), Line(9600, 9, 0, 0),
          Line(9600, 8, 5, 0), Line(9600, 8, 0, 3)}) {
        SCOPED_TRACE(testing::Message() << bad.BaudRate << " " << int(bad.DataBits) << " "
                                        << int(bad.Parity) << " " << int(bad.StopBits));
        EXPECT_EQ(syserr::InvalidParameter, dev.Apply(bad));
        // The far side still shows 19200 and two stop bits, so a refused Apply must leave the
        // terminal untouched.
        EXPECT_EQ(19200u, line.LineSpeed());
        EXPECT_EQ(2, line.StopBits());
    }
}

TEST(SerialDeviceOpen, FailuresNameTheirCause) {
    const auto dir =
        std::filesystem::path(testing::TempDir()) / ("tccomm-open-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A regular file that exists but is not a terminal; like /dev/null it must give
    // InvalidFunction.
    std::ofstream(dir / "plain") << "not a line";
    struct Case {
        std::string path;
        uint32_t error;
    } cases[] = {
        {(dir / "missing").string(), syserr::FileNotFound},
        {(dir / "nofolder" / "tty").string(), syserr::FileNotFound},
        {(dir / "plain").string(), syserr::InvalidFunction},
        {"/dev/null", syserr::InvalidFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SerialDevice dev;
        EXPECT_EQ(c.error, dev.Open(c.path));
        EXPECT_FALSE(dev.IsOpen());
        // A refused file is left unlocked: the same answer again.
        EXPECT_EQ(c.error, dev.Open(c.path));
    }
    std::filesystem::remove_all(dir);
}

TEST_F(OpenLine, HeldLineIsRefusedUntilClosed) {
    // World read-write mode makes sure the unprivileged child is refused by the hold on the line,
    // not by the file mode.
    ASSERT_EQ(0, chmod(line.SlavePath().c_str(), 0666));
    SerialDevice second;
    // A second device in the same process is refused while the first one holds the line.
    EXPECT_EQ(syserr::AccessDenied, second.Open(line.SlavePath()));
    const int inOther = OpenInChild(line.SlavePath(), true);
    if (inOther == kCouldNotDrop) GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(int(syserr::AccessDenied), inOther);

    dev.Close();
    // A second Close on a device that is already closed must do no harm.
    dev.Close();
    // Exclusive mode must not outlive the close while the far side keeps
    // the terminal: a plain user can open it again.
    EXPECT_EQ(0, OpenInChild(line.SlavePath(), true));
    // The device refused earlier is still closed and can now open the line.
    EXPECT_EQ(0u, second.Open(line.SlavePath()));
}

TEST(SerialDeviceOpen, PermissionRefusalIsNotInUse) {
    PtyLine line;
    // Mode 0 shuts out everyone but root, so the refusal only shows in the unprivileged child, and
    // it must be PermissionDenied, kept apart from the AccessDenied of a held line.
    ASSERT_EQ(0, chmod(line.SlavePath().c_str(), 0));
    const int result = OpenInChild(line.SlavePath(), true);
    if (result == kCouldNotDrop) GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(int(syserr::PermissionDenied), result);
}

TEST_F(OpenLine, FarSideGoneIsAHangUpNotSilence) {
    char buf[16];
    uint32_t err = 0;
    // With the far side open and nothing sent, Read returns 0 rather than an error, and HungUp
    // stays false.
    EXPECT_EQ(0, dev.Read(buf, sizeof buf, &err));
    EXPECT_FALSE(dev.HungUp());

    line.CloseFarSide();
    // Waits up to five seconds on the device's own descriptor for the hang-up to be reported.
    pollfd p{dev.Fd(), POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 5000));
    EXPECT_TRUE(p.revents & POLLHUP);
    EXPECT_EQ(-1, dev.Read(buf, sizeof buf, &err));
    // After the hang-up Read and Write both return -1 with GenFailure.
    EXPECT_EQ(syserr::GenFailure, err);
    EXPECT_TRUE(dev.HungUp());
    err = 0;
    EXPECT_EQ(-1, dev.Write("x", 1, &err));
    EXPECT_EQ(syserr::GenFailure, err);
}

TEST_F(OpenLine, PurgeDropsWaitingInput) {
    ASSERT_TRUE(line.Write("abcdef"));
    // Polled, because the bytes reach the device's input queue some time after Write returns.
    ASSERT_TRUE(WaitUntil([&] { return dev.InputQueued() == 6; }));
    EXPECT_EQ(0u, dev.PurgeInput());
    EXPECT_EQ(0u, dev.InputQueued());
    char buf[8];
    uint32_t err = 0;
    // A read of zero bytes shows the purged bytes are gone, not merely left out of the count.
    EXPECT_EQ(0, dev.Read(buf, sizeof buf, &err));
}

// A pseudo-terminal has no modem lines, break or error counters; asking for
// them must not fail the port, the first time or later.
TEST_F(OpenLine, MissingLineControlsAreNoError) {
    EXPECT_EQ(0, dev.ModemLines());
    EXPECT_EQ(0, dev.ModemLines());
    ASSERT_TRUE(WriteDevice(dev, "sent"));
    EXPECT_EQ(0u, dev.OutputQueued());  // a pseudo-terminal hands bytes over at once
    EXPECT_EQ(0u, dev.SetDtr(true));
    EXPECT_EQ(0u, dev.SetDtr(false));
    EXPECT_EQ(0u, dev.SetRts(true));
    EXPECT_EQ(0u, dev.SetRts(false));
    EXPECT_EQ(0u, dev.SetBreak(true));
    EXPECT_EQ(0u, dev.SetBreak(false));
    EXPECT_EQ(0u, dev.PurgeOutput());
    for (int ask = 0; ask < 2; ++ask) {
        // Every counter is preset to 7, so a call that left them untouched would fail the sum
        // check; each one must come back as 0.
        LineErrorCounts counts{7, 7, 7, 7, 7};
        EXPECT_EQ(0u, dev.ErrorCounts(counts));
        EXPECT_EQ(0u, counts.Overrun + counts.Parity + counts.Framing + counts.Break +
                          counts.BufferOverrun);
    }
}
}  // namespace
