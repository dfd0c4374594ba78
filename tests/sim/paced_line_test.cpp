// The paced line: bytes never pass faster than a serial line of the bit
// rate the program set would carry them, and the exchanges are tallied.
// Only lower bounds on time are checked: a busy machine is slower, never
// faster.
#include "sim/paced_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_device.h"
#include "tests/platform/device_io.h"

namespace {
using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// The table expects one start bit, the data bits, one parity bit unless parity is None, and the
// stop bits. For example, 7 data bits, no parity and 2 stop bits give 1 + 7 + 0 + 2 = 10.
TEST(PacedLine, ACharacterIsStartDataParityAndStopBits) {
    struct Case {
        int data;
        ParityMode parity;
        int stop;
        int bits;
    } cases[] = {
        {7, ParityMode::Even, 1, 10},
        {8, ParityMode::None, 1, 10},
        {8, ParityMode::Odd, 1, 11},
        {8, ParityMode::Even, 2, 12},
        {7, ParityMode::None, 2, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(CharacterBits(c.data, c.parity, c.stop), c.bits) << c.data << c.stop;
}

class PacedLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A zero result means the client opened the pty's slave end. Each test then starts at
        // 38400 baud with one stop bit.
        ASSERT_EQ(0u, client.Open(pty.SlavePath()));
        SetLine(38400, 1);
    }
    void SetLine(uint32_t Baud, int StopBits) {
        SerialLineSettings s;
        s.BaudRate = Baud;
        // The settings take 2 for two stop bits; any other count given here is written as 0.
        s.StopBits = StopBits == 2 ? 2 : 0;
        ASSERT_EQ(0u, client.Apply(s));
    }

    // Members are built in declaration order, so the pty must come before the line that is built
    // on it.
    PtyLine pty;
    PacedLine line{pty};
    SerialDevice client;
};

TEST_F(PacedLineTest, TakesTheBitRateAndStopBitsTheProgramSet) {
    // Until Pace gives the data bits and parity, the line is not paced and a character takes no
    // time.
    EXPECT_EQ(line.CharacterTime(), nanoseconds::zero());
    line.Pace(8, ParityMode::Even);
    // Eight data bits, even parity and one stop bit make 11 bits, and 11 000 000 000 / 38400
    // truncates to 286458 ns.
    EXPECT_EQ(line.CharacterTime(), nanoseconds(11 * 1'000'000'000LL / 38400));
    // Only the client's settings change here. The line takes the new rate and stop bits but keeps
    // the data bits and parity from Pace, so 12 bits at 9600 baud come to 1 250 000 ns.
    SetLine(9600, 2);
    EXPECT_EQ(line.CharacterTime(), nanoseconds(12 * 1'000'000'000LL / 9600));
}

TEST_F(PacedLineTest, ARequestIsTakenNoFasterThanTheLine) {
    line.Pace(8, ParityMode::None);
    const nanoseconds character = line.CharacterTime();
    const std::string request = "\x01\x03\x47\x00\x00\x02\xD0\xBF";
    const auto sent = steady_clock::now();
    ASSERT_TRUE(WriteDevice(client, request));
    // ReadAvailable may hand the request over in pieces, so reading goes on until all eight bytes
    // are in.
    std::string got;
    while (got.size() < request.size()) got += line.ReadAvailable(5s);
    EXPECT_EQ(got, request);
    // Eight 10-bit characters at 38400 baud need at least 8 × 260416 ns, about 2.08 ms.
    EXPECT_GE(steady_clock::now() - sent, character * static_cast<long>(request.size()));
}

// Each byte comes one character after the one before.
TEST_F(PacedLineTest, AnAnswerGoesNoFasterThanTheLine) {
    line.Pace(8, ParityMode::None);
    const nanoseconds character = line.CharacterTime();
    const std::string answer = "0123456789";
    std::vector<steady_clock::time_point> came;
    const auto start = steady_clock::now();
    // The write runs on its own thread so that this one can note the moment each byte arrives.
    std::thread writer([&] { EXPECT_TRUE(line.Write(answer)); });
    std::string read;
    while (read.size() < answer.size()) {
        const std::string more = ReadDevice(client, 1, 5s);
        // An empty read means five seconds passed with nothing, which ends the loop instead of
        // hanging.
        if (more.empty()) break;
        read += more;
        came.push_back(steady_clock::now());
    }
    writer.join();
    EXPECT_EQ(read, answer);
    for (size_t i = 0; i < came.size(); ++i)
        EXPECT_GE(came[i] - start, character * static_cast<long>(i + 1)) << "byte " << i;
}

TEST_F(PacedLineTest, TalliesEachRequestWithItsAnswer) {
    line.Pace(8, ParityMode::None);
    line.RecordExchanges(true);
    for (const char* request : {"ab", "cde", "f"}) {
        ASSERT_TRUE(WriteDevice(client, request));
        EXPECT_EQ(line.ReadAvailable(5s), request);
    }
    // "ab" and "cde" went unanswered: they are counted with "f".
    ASSERT_TRUE(line.Write("XYZW"));
    EXPECT_EQ(ReadDevice(client, 4, 5s), "XYZW");
    ASSERT_TRUE(WriteDevice(client, "gh"));
    EXPECT_EQ(line.ReadAvailable(5s), "gh");
    // The first exchange holds 2 + 3 + 1 = 6 request bytes against 4 answer bytes. The second
    // holds the 2 bytes of "gh" with no answer yet.
    const std::vector<LineExchange> tally = line.Exchanges();
    ASSERT_EQ(tally.size(), 2u);
    EXPECT_EQ(line.ExchangeCount(), 2u);
    EXPECT_EQ(tally[0].RequestBytes, 6u);
    EXPECT_EQ(tally[0].AnswerBytes, 4u);
    EXPECT_LE(tally[0].RequestSeen, tally[0].AnswerDone);
    EXPECT_LE(tally[0].AnswerDone, tally[1].RequestSeen);
    EXPECT_EQ(tally[1].RequestBytes, 2u);
    EXPECT_EQ(tally[1].AnswerBytes, 0u);
    // Turning recording off also clears the tally.
    line.RecordExchanges(false);
    EXPECT_TRUE(line.Exchanges().empty());
}
// Bytes that answer nothing are kept with the time each had gone; an
// answer's are not.
TEST_F(PacedLineTest, KeepsWhenEachStrayByteWentWhileExchangesAreRecorded) {
    line.Pace(8, ParityMode::None);
    const nanoseconds character = line.CharacterTime();
    // This stray goes before recording starts and so is not kept; only "ab" is.
    ASSERT_TRUE(line.WriteStray("n"));
    line.RecordExchanges(true);
    const auto start = steady_clock::now();
    ASSERT_TRUE(line.WriteStray("ab"));
    ASSERT_TRUE(line.Write("XY"));
    EXPECT_EQ(ReadDevice(client, 5, 5s), "nabXY");
    const std::vector<steady_clock::time_point> strays = line.StrayTimes();
    ASSERT_EQ(strays.size(), 2u);
    // Each stray's time is when it had gone out, so the first is at least one character after
    // start and the second at least two.
    EXPECT_GE(strays[0] - start, character);
    EXPECT_GE(strays[1] - start, 2 * character);
    line.RecordExchanges(false);
    EXPECT_TRUE(line.StrayTimes().empty());
}
}  // namespace
