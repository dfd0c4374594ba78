#include "sim/pty_line.h"

#include "platform/serial_device.h"
#include "tests/platform/device_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Raw before the program ever opens it.
TEST(PtyLine, SlaveStartsRaw) {
    PtyLine line;
    const int fd = open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(0, tcgetattr(fd, &t));
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_iflag & (ICRNL | IXON));
    close(fd);
}

// The program closes and opens its port again: the line goes on working
// both ways.
TEST(PtyLine, SurvivesTheProgramReopening) {
    PtyLine line;
    SerialDevice dev;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(0u, dev.Open(line.SlavePath()));
        ASSERT_TRUE(WriteDevice(dev, "ping"));
        EXPECT_EQ("ping", line.ReadUntilIdle(50ms, 5s));
        ASSERT_TRUE(line.Write("pong"));
        EXPECT_EQ("pong", ReadDevice(dev, 4, 5s));
        dev.Close();
    }
}

// While the program has its port closed the line waits for it, as it would
// for a program that has not sent yet, instead of giving up at once.
TEST(PtyLine, WaitsThroughAClosedPort) {
    PtyLine line;
    SerialDevice dev;
    ASSERT_EQ(0u, dev.Open(line.SlavePath()));
    dev.Close();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("", line.ReadFor(1, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(PtyLine, ChunksArriveWholeAndInOrder) {
    PtyLine line;
    SerialDevice dev;
    ASSERT_EQ(0u, dev.Open(line.SlavePath()));
    const std::string frame = ":010300000002FA\r\n";
    ASSERT_TRUE(line.WriteChunks(frame, {1, 4, 2}, 5ms));
    EXPECT_EQ(frame, ReadDevice(dev, frame.size(), 5s));
}

TEST(PtyLine, ReadsNothingWhenNothingWasSent) {
    PtyLine line;
    SerialDevice dev;
    ASSERT_EQ(0u, dev.Open(line.SlavePath()));
    EXPECT_EQ("", line.ReadUntilIdle(10ms, 20ms));
    EXPECT_EQ("", line.ReadFor(4, 20ms));
    line.CloseFarSide();
    EXPECT_EQ("", line.ReadFor(4, 5s));
    EXPECT_FALSE(line.Write("x"));
    EXPECT_EQ(0u, line.LineSpeed());
}
}  // namespace
