/*
 * Drives LineDiscipline on a fake clock through sends, received bytes, ends, misses and port
 * reopenings. After each step WaitUs gives how many microseconds a request must still wait before
 * it may go out. A table of cases covers RTU silences, ASCII behaviour, and the guard a missed
 * answer leaves. Further tests cover splitting a delivery into the answer and stray bytes, where
 * an answer starts and ends, and LineGate, which uses a LineTimer to send each request exactly
 * when its wait is over.
 */
#include "app/line_discipline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_helpers.h"
#include "app/line_gate.h"
#include "app/line_timer.h"
#include "tests/support/fake_clock.h"

namespace {

// Defaults to 8 data bits, no parity and 1 stop bit; the ASCII cases pass 7 and parity code 1.
CommSettings Line(CommMode Mode, int Baud, int DataBits = 8, int Parity = 0, int StopBits = 1) {
    CommSettings s;
    s.CommMode = Mode;
    s.BaudRate = Baud;
    s.DataBits = DataBits;
    s.ParityCode = Parity;
    s.StopBits = StopBits;
    return s;
}

// Two requests: A, and B, which is another.
const std::vector<uint8_t> A = {1, 3, 0x47, 0, 0, 1, 0x90, 0x7A};
const std::vector<uint8_t> B = {1, 3, 0x47, 1, 0, 1, 0xC1, 0xBA};
// Any name other than 'A' gives B.
const std::vector<uint8_t>& FrameOf(char Name) { return Name == 'A' ? A : B; }

// One thing that happens on the line, or a look at how long a request must
// wait. Times in microseconds; a request's answer time in milliseconds.
struct Step {
    enum Kind {
        Advance,  // Value us pass
        Send,     // Frame goes out, its answer given Value ms
        Hear,     // Value bytes of the answer come
        Stray,    // Value bytes that belong to no request come
        End,      // the exchange ended; nothing more of it comes
        Miss,     // it ended without its answer
        Open,     // the port opens again
        Ask,      // Frame begins to wait now
        // Wait compares WaitUs against Expected, with the time given by the last Ask as when the
        // request began waiting.
        Wait,     // Frame, with Value bytes unread, must wait Expected us
    } What;
    char Frame = 'A';
    int64_t Value = 0;
    int64_t Expected = 0;
};

struct Case {
    const char* Name;
    CommSettings Settings;
    std::vector<Step> Steps;
};

constexpr int64_t Ms = 1000;
// At 9600 8N1 a character takes 1041 us and 3.5 of them 3646 us; at 38400
// 260 and 912.
constexpr int64_t Silence9600 = 3646;
constexpr int64_t Silence38400 = 912;

// Waits are checked right after each step. A case that advances the clock between two Waits sees
// the remaining time shrink, so 3646 becomes 3646 - 3000 after 3000 us.
const std::vector<Case> kCases = {
    {"RtuWaitsThreeAndAHalfCharactersAfterTheLastByte",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 20 * Ms}, {Step::Hear, 'A', 9}, {Step::End},
      {Step::Ask, 'B'}, {Step::Wait, 'B', 0, Silence9600}, {Step::Advance, 'A', 3000},
      {Step::Wait, 'B', 0, Silence9600 - 3000}, {Step::Advance, 'A', Silence9600 - 3000}, {Step::Wait, 'B', 0, 0}}},
    {"AtThirtyEightKiloBaudTheSilenceIsUnderAMillisecond",
     Line(CommMode::Rtu, 38400),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 10 * Ms}, {Step::Hear, 'A', 9}, {Step::End},
      {Step::Ask, 'B'}, {Step::Wait, 'B', 0, Silence38400}}},
    {"ARequestIsOnTheLineUntilItsLastCharacterHasGone",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, 8 * 1041 + Silence9600}}},
    {"AsciiGoesAtOnceAfterAnAnswerAndStrayBytesBeforeItsColonCostNothing",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 'A', 990}, {Step::Advance, 'A', 40 * Ms}, {Step::Hear, 'A', 15}, {Step::End},
      {Step::Stray, 'A', 1}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, 0}}},
    {"AsciiLetsBytesWaitingUnreadBeReadFirstButNotForLong",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 'A', 5}, {Step::Advance, 'A', 40 * Ms}, {Step::Hear, 'A', 15}, {Step::End}, {Step::Ask, 'B'},
      {Step::Wait, 'B', 2, 1041}, {Step::Advance, 'A', 3000}, {Step::Wait, 'B', 2, 1041}, {Step::Advance, 'A', 5000},
      {Step::Wait, 'B', 2, 5000 + Silence9600 - 8000}, {Step::Advance, 'A', 5000 + Silence9600 - 8000},
      {Step::Wait, 'B', 2, 0}}},
    {"AStrayByteCostsOneSilenceNoMore",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 20 * Ms}, {Step::Hear, 'A', 9}, {Step::End},
      {Step::Advance, 'A', 100 * Ms}, {Step::Stray, 'A', 1}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, Silence9600},
      {Step::Advance, 'A', 1000}, {Step::Wait, 'B', 1, Silence9600}}},
    // The request's answer time is 5 ms here: the guard's time.
    {"BytesThatNeverStopHoldARequestTheGuardsTimeAndOneSilenceAtMost",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 5}, {Step::Advance, 'A', 20 * Ms}, {Step::Hear, 'A', 9}, {Step::End}, {Step::Ask, 'B'},
      {Step::Advance, 'A', 1000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 0, Silence9600},
      {Step::Advance, 'A', 3000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 0, Silence9600},
      {Step::Advance, 'A', 3000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 0, 5000 + Silence9600 - 7000},
      {Step::Advance, 'A', 5000 + Silence9600 - 7000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 1, 0}}},
    {"ATimeOutGuardsAnotherRequestButTheSameMayGoAgainAtOnce",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Ask, 'A'},
      {Step::Wait, 'A', 0, 0}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, 550 * Ms}, {Step::Advance, 'A', 550 * Ms},
      {Step::Wait, 'B', 0, 0}}},
    {"TheGuardIsNeverLongerThanASecond",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 'A', 7000}, {Step::Advance, 'A', 7000 * Ms}, {Step::Miss}, {Step::Ask, 'B'},
      {Step::Wait, 'B', 0, 1000 * Ms}}},
    {"WhatComesUnderTheGuardDoesNotLengthenItBeyondOneSilence",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Ask, 'B'},
      {Step::Advance, 'A', 300 * Ms}, {Step::Stray, 'A', 9}, {Step::Wait, 'B', 0, 250 * Ms},
      {Step::Advance, 'A', 250 * Ms - 1000}, {Step::Stray, 'A', 9}, {Step::Wait, 'B', 0, Silence9600},
      {Step::Advance, 'A', 2000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 0, Silence9600 - 1000},
      {Step::Advance, 'A', Silence9600 - 1000}, {Step::Stray, 'A', 1}, {Step::Wait, 'B', 0, 0}}},
    {"AnAnswerTakenForACopyKeepsTheCopysOwnAnswerOffTheNextRequest",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Send, 'A', 550},
      {Step::Advance, 'A', 750 * Ms}, {Step::Hear, 'A', 9}, {Step::End}, {Step::Ask, 'A'}, {Step::Wait, 'A', 0, Silence9600},
      {Step::Ask, 'B'}, {Step::Wait, 'B', 0, 1100 * Ms}, {Step::Advance, 'A', 550 * Ms}, {Step::Stray, 'A', 9},
      {Step::Wait, 'B', 0, 550 * Ms}, {Step::Advance, 'A', 550 * Ms}, {Step::Wait, 'B', 0, 0}}},
    {"ASilentControllerHoldsTheLineForItsTimeOutsAlone",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Ask, 'B'},
      {Step::Wait, 'B', 0, 550 * Ms}, {Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss},
      {Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Send, 'A', 550},
      {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, 0}}},
    {"AnAnswerThatStoppedPartWayKeepsEveryTimeOutGuarded",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 20 * Ms}, {Step::Hear, 'A', 3}, {Step::Advance, 'A', 550 * Ms},
      {Step::Miss}, {Step::Send, 'A', 550}, {Step::Advance, 'A', 550 * Ms}, {Step::Miss}, {Step::Ask, 'B'},
      {Step::Wait, 'B', 0, 550 * Ms}}},
    {"AnUnsoundAnswerThatCameWholeCostsOnlyTheSilence",
     Line(CommMode::Rtu, 9600),
     {{Step::Send, 'A', 550}, {Step::Advance, 'A', 30 * Ms}, {Step::Hear, 'A', 10}, {Step::End}, {Step::Ask, 'A'},
      {Step::Wait, 'A', 0, Silence9600}, {Step::Ask, 'B'}, {Step::Wait, 'B', 0, Silence9600}}},
    {"TheGuardOutlivesAClosedPortAndAnyRequestOnItsReopeningWaits",
     Line(CommMode::Ascii, 9600, 7, 1),
     {{Step::Send, 'A', 990}, {Step::Advance, 'A', 990 * Ms}, {Step::Miss}, {Step::Advance, 'A', 150 * Ms},
      {Step::Open}, {Step::Ask, 'A'}, {Step::Wait, 'A', 0, 840 * Ms}}},
};

class LineDisciplineCase : public testing::TestWithParam<Case> {};

TEST_P(LineDisciplineCase, WaitsAsTheLineRequires) {
    const Case& c = GetParam();
    TFakeClock clock;
    LineDiscipline line(clock);
    line.SetLine(c.Settings);
    // Until the first Ask, requests are measured from the clock's start.
    int64_t asked = clock.NowUs();
    for (size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& s = c.Steps[i];
        switch (s.What) {
        case Step::Advance: clock.AdvanceUs(s.Value); break;
        case Step::Send: line.Sent(FrameOf(s.Frame), static_cast<int>(s.Value)); break;
        case Step::Hear: line.Heard(static_cast<size_t>(s.Value), 0); break;
        case Step::Stray: line.Heard(0, static_cast<size_t>(s.Value)); break;
        case Step::End: line.Ended(); break;
        case Step::Miss: line.Missed(); break;
        case Step::Open: line.PortOpened(); break;
        case Step::Ask: asked = clock.NowUs(); break;
        case Step::Wait:
            EXPECT_EQ(line.WaitUs(static_cast<uint32_t>(s.Value), FrameOf(s.Frame), asked), s.Expected)
                << c.Name << ", step " << i;
            break;
        }
    }
}

// Each case's Name becomes the test name, so the names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Table, LineDisciplineCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& Info) { return std::string(Info.param.Name); });

// Deliver offers each byte to the callback only when its second argument is true. The callback
// drops bytes until an answer starts, keeps them up to '\n', then reports the answer whole.
TEST(LineDiscipline, ADeliveryIsSplitIntoTheAnswerAndWhatBelongsToNoRequest) {
    TFakeClock clock;
    LineDiscipline line(clock);
    line.SetLine(Line(CommMode::Ascii, 9600, 7, 1));
    // Two zero bytes come before the ':', and a '?' follows the line end.
    const std::string bytes = std::string("\0\0", 2) + ":0103\r\n?";
    std::string kept;
    const auto take = [&](uint8_t Byte) {
        if (kept.empty() && !StartsAnswer(CommMode::Ascii, Byte)) return Took::Dropped;
        kept += static_cast<char>(Byte);
        return Byte == '\n' ? Took::Whole : Took::Kept;
    };
    const std::vector<uint8_t> in(bytes.begin(), bytes.end());
    EXPECT_TRUE(line.Deliver(in, true, take));
    // The '?' after the whole answer is not kept, so offering stops once the callback returns
    // Took::Whole.
    EXPECT_EQ(kept, ":0103\r\n");
    // Nothing due: nothing is offered.
    kept.clear();
    EXPECT_FALSE(line.Deliver(in, false, take));
    EXPECT_TRUE(kept.empty());
    // Bytes dropped before an answer began are no sign of one: a controller
    // that let two copies pass in silence, with noise about, leaves nothing
    // to guard.
    line.SetLine(Line(CommMode::Rtu, 9600));
    line.Sent(A, 550);
    clock.Advance(100);
    // The only byte heard before the first miss is dropped by the callback, so it does not count
    // as part of an answer.
    line.Deliver(std::vector<uint8_t>{0x00}, true, [](uint8_t) { return Took::Dropped; });
    clock.Advance(450);
    line.Missed();
    line.Sent(A, 550);
    clock.Advance(550);
    line.Missed();
    // Two misses in a row with nothing kept leave no guard, so B may go at once.
    EXPECT_EQ(line.WaitUs(0, B, clock.NowUs()), 0);
}

TEST(LineDiscipline, AnAnswerBeginsAtItsColonOrAtAStationAddress) {
    EXPECT_TRUE(StartsAnswer(CommMode::Ascii, ':'));
    for (uint8_t b : {uint8_t{0}, uint8_t{'0'}, uint8_t{'\r'}}) EXPECT_FALSE(StartsAnswer(CommMode::Ascii, b)) << +b;
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(StartsAnswer(CommMode::Rtu, static_cast<uint8_t>(b)), b >= 1 && b <= 247) << b;
}

// Appends the Modbus CRC low byte first, which is the order RTU frames carry it.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> Body) {
    const uint16_t crc = Crc16Modbus(Body);
    Body.push_back(static_cast<uint8_t>(crc & 0xFF));
    Body.push_back(static_cast<uint8_t>(crc >> 8));
    return Body;
}

// RtuAnswerWhole is tried on every prefix of each frame and must be true only at the frame's full
// length, never before it and never at an unknown length.
TEST(RtuAnswerWhole, EndsEachAnswerAtItsOwnLength) {
    struct Row {
        const char* Name;
        std::vector<uint8_t> Frame;
        size_t WholeAt;  // 0: never whole by its length
    };
    const std::vector<Row> rows = {
        {"read answer", WithCrc({1, 0x03, 4, 0, 1, 0, 2}), 9},
        {"write echo", WithCrc({1, 0x06, 0x47, 0x01, 0x01, 0x2C}), 8},
        {"exception to a read", WithCrc({1, 0x83, 2}), 5},
        {"exception to the identify function", WithCrc({1, 0xE7, 1}), 5},
        {"exception to a write", WithCrc({1, 0x86, 3}), 5},
        {"exception with a broken CRC", {1, 0x83, 2, 0x00, 0x00}, 0},
        {"identify answer", WithCrc({1, 0x67, 4, 0, 2, 0, 6}), 0},
    };
    for (const Row& r : rows) {
        for (size_t n = 0; n <= r.Frame.size(); ++n) {
            const bool whole = RtuAnswerWhole(std::span<const uint8_t>(r.Frame.data(), n));
            EXPECT_EQ(whole, r.WholeAt != 0 && n == r.WholeAt) << r.Name << " at " << n << " bytes";
        }
    }
}

// The gate against a fake timer: when each request goes, and how it waits.
class GateTest : public testing::Test {
protected:
    // A fake LineTimer. Start only records the time it was given, and Pause advances the fake
    // clock the way a busy wait would spend real time.
    struct Timer : LineTimer {
        explicit Timer(TFakeClock& C) : clock(C) {}
        void Start(int64_t Us) override {
            running = true;
            startedUs = Us;
        }
        void Stop() override { running = false; }
        void Pause(int64_t Us) override {
            paused += Us;
            clock.AdvanceUs(Us);
        }
        TFakeClock& clock;
        bool running = false;
        int64_t startedUs = 0;
        int64_t paused = 0;
    };

    GateTest() { line.SetLine(Line(CommMode::Rtu, 9600)); }

    // The timer runs out when it was set to.
    void RunTimer() {
        ASSERT_TRUE(timer.running);
        timer.running = false;
        clock.AdvanceUs(timer.startedUs);
        gate.Elapsed();
    }
    void Send(const std::vector<uint8_t>& Frame, int64_t LeastUs = 0) {
        gate.Send(Frame, [this] { wentAt.push_back(clock.NowUs()); }, LeastUs);
    }

    TFakeClock clock;
    LineDiscipline line{clock};
    Timer timer{clock};
    uint32_t unread = 0;
    // The gate reads the unread-byte count through this callback, so a test changes it by setting
    // the unread member.
    LineGate gate{line, timer, [this] { return unread; }};
    std::vector<int64_t> wentAt;
};

TEST_F(GateTest, ARequestGoesAtOnceOnAQuietLineAndExactlyAtTheEndOfItsWaitOtherwise) {
    Send(A);
    ASSERT_EQ(wentAt.size(), 1u);
    line.Sent(A, 550);
    clock.Advance(550);
    line.Missed();
    // The guard: timed, woken short of its end and paused through the rest,
    // so that the request goes neither early nor late.
    const int64_t end = clock.NowUs() + 550 * Ms;
    Send(B);
    EXPECT_TRUE(wentAt.size() == 1u && gate.Waiting());
    RunTimer();
    ASSERT_EQ(wentAt.size(), 2u);
    EXPECT_EQ(wentAt[1], end);
    // Most of the wait went to the timer, and only the end is paused, within the gate's limit.
    EXPECT_LE(timer.paused, LineGate::PauseLimitUs);
}

TEST_F(GateTest, TheSilenceIsPausedThroughUnlessBytesWaitToBeRead) {
    Send(A);
    line.Sent(A, 550);
    clock.Advance(20);
    line.Heard(9, 0);
    line.Ended();
    // The wait is a single silence of 3646 us, under the timer's granularity.
    const int64_t end = clock.NowUs() + Silence9600;
    Send(B);
    // 3.6 ms: timed to within the last millisecond, then paused.
    RunTimer();
    ASSERT_EQ(wentAt.size(), 2u);
    EXPECT_EQ(wentAt[1], end);

    // Bytes waiting unread: the event loop must run to read them.
    line.Sent(B, 550);
    clock.Advance(20);
    line.Heard(9, 0);
    line.Ended();
    clock.Advance(10);
    // One byte waits unread, so the gate must not pause: pausing would block the event loop that
    // has to read it.
    unread = 1;
    timer.paused = 0;
    Send(A);
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.paused, 0);
    unread = 0;
    line.Heard(0, 1);
    // The unread byte became a stray byte heard on the line, and once the timer runs out B goes.
    RunTimer();
    EXPECT_EQ(wentAt.size(), 3u);
}

TEST_F(GateTest, TheLeastWaitHoldsAndANewRequestOrACancelTakesTheWaitingOnesPlace) {
    const int64_t asked = clock.NowUs();
    // A least wait of 21 ms holds even though the line is quiet.
    Send(A, 21 * Ms);
    EXPECT_TRUE(wentAt.empty());
    RunTimer();
    ASSERT_EQ(wentAt.size(), 1u);
    EXPECT_EQ(wentAt[0], asked + 21 * Ms);

    int which = 0;
    gate.Send(A, [&] { which = 1; }, 21 * Ms);
    // A second Send replaces the waiting request, so only B's callback runs.
    gate.Send(B, [&] { which = 2; }, 21 * Ms);
    RunTimer();
    EXPECT_EQ(which, 2);
    gate.Send(A, [&] { which = 3; }, 21 * Ms);
    gate.Cancel();
    EXPECT_FALSE(timer.running || gate.Waiting());
    // After Cancel, a late Elapsed runs nothing, so which stays at 2.
    gate.Elapsed();
    EXPECT_EQ(which, 2);
}

}  // namespace
