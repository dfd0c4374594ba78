// The answers on the main port, fed as the port handler feeds them: bytes
// and timer expiries in, timers, texts and ends out.
#include "app/main_port_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_strings.h"
#include "tests/support/fake_clock.h"

namespace {
constexpr uint16_t Resp = 8;
constexpr uint16_t Scan = 9;
constexpr int TesterTicks = 18;
constexpr int ScanTicks = 2;

using Timers = std::vector<std::pair<uint16_t, int>>;

Timers TimersOf(const MainPortOutcome& Out) {
    Timers t;
    for (const auto& s : Out.Timers) t.emplace_back(s.Handle, s.Ticks);
    return t;
}

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

class MainPortAnswersTest : public testing::Test {
protected:
    MainPortAnswersTest() {
        answers.PortOpened(Resp, Scan);
        Sent();
    }
    void Use(CommMode Mode) { state.Settings.CommMode = Mode; }
    // A request of 17 bytes went out with the tester's 990 ms for its answer.
    void Sent(MainPortListener For = MainPortListener::Tester) { answers.RequestSent(For, Bytes(kRequest), 990); }
    // How long another request must wait now, in ms.
    int64_t WaitMs() { return answers.Line().WaitUs(0, Bytes(kOther), clock.NowUs()) / 1000; }

    static constexpr char kRequest[] = ":010347010001B3\r\n";
    static constexpr char kOther[] = ":010347020001B2\r\n";

    TFakeClock clock;
    LinkState state;
    MainPortAnswers answers{state, clock};
};
}  // namespace

TEST_F(MainPortAnswersTest, AnAsciiAnswerEndsAtItsLineFeed) {
    MainPortOutcome out = answers.Received(Bytes(":0103"), MainPortListener::Tester);
    EXPECT_EQ(TimersOf(out), (Timers{{Resp, 0}, {Resp, TesterTicks}}));
    EXPECT_EQ(out.TesterShows, ":0103");
    EXPECT_FALSE(out.TesterDone);
    EXPECT_TRUE(state.TerminalAwaiting);

    // A stray byte behind the LF does not hide it.
    out = answers.Received(Bytes("040064012C67\r\n?"), MainPortListener::Tester);
    EXPECT_EQ(TimersOf(out), (Timers{{Resp, 0}}));
    EXPECT_EQ(out.TesterShows, ":0103040064012C67?");
    EXPECT_TRUE(out.TesterDone);
    EXPECT_FALSE(out.ProtocolReplyDone);
    EXPECT_FALSE(state.TerminalAwaiting);
}

TEST_F(MainPortAnswersTest, AnRtuAnswerEndsOnlyWhenTheLineStaysQuiet) {
    Use(CommMode::Rtu);
    MainPortOutcome out = answers.Received(std::vector<uint8_t>{0x01, 0x03, 0x0A}, MainPortListener::Tester);
    EXPECT_EQ(TimersOf(out), (Timers{{Resp, 0}, {Resp, TesterTicks}}));
    EXPECT_EQ(out.TesterShows, "01030A");
    EXPECT_FALSE(out.TesterDone);

    out = answers.TimerExpired(Resp);
    EXPECT_EQ(TimersOf(out), (Timers{{Resp, 0}}));
    EXPECT_EQ(out.TesterShows, "01030A");
    EXPECT_TRUE(out.TesterDone);
    EXPECT_FALSE(state.TerminalAwaiting);
}

TEST_F(MainPortAnswersTest, NothingBeforeTheTimerIsATimeout) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        Use(mode);
        Sent();
        const MainPortOutcome out = answers.TimerExpired(Resp);
        EXPECT_EQ(out.TesterShows, MsgReceivedDataTimeout);
        EXPECT_TRUE(out.TesterDone);
    }
    // An ASCII answer cut short is a time-out too.
    Use(CommMode::Ascii);
    Sent();
    answers.Received(Bytes(":01"), MainPortListener::Tester);
    EXPECT_EQ(answers.TimerExpired(Resp).TesterShows, MsgReceivedDataTimeout);
}

TEST_F(MainPortAnswersTest, TheSettingsWindowGetsItsAnswersOnItsOwnTimer) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        Use(mode);
        Sent(MainPortListener::SettingsWindow);
        MainPortOutcome out = answers.Received(Bytes(":01"), MainPortListener::SettingsWindow);
        EXPECT_EQ(TimersOf(out), (Timers{{Scan, 0}, {Scan, ScanTicks}}));
        EXPECT_FALSE(out.TesterShows);
        EXPECT_FALSE(out.ProtocolReplyDone);
        out = answers.TimerExpired(Scan);
        EXPECT_EQ(TimersOf(out), (Timers{{Scan, 0}}));
        EXPECT_TRUE(out.ProtocolReplyDone);
        EXPECT_FALSE(out.TesterDone);
    }
    Use(CommMode::Ascii);
    Sent(MainPortListener::SettingsWindow);
    const MainPortOutcome out = answers.Received(Bytes(":0103\r\n"), MainPortListener::SettingsWindow);
    EXPECT_TRUE(out.ProtocolReplyDone);
    EXPECT_EQ(state.MainRxText, ":0103");
}

// The tester's time-out reaches the tester by its handle, even while the
// settings window is open and the bytes would go to it.
TEST_F(MainPortAnswersTest, TimersAreRoutedByTheirHandle) {
    state.MainPortToTerminal = false;
    MainPortOutcome out = answers.TimerExpired(Resp);
    EXPECT_TRUE(out.TesterDone);
    EXPECT_EQ(out.TesterShows, MsgReceivedDataTimeout);
    EXPECT_FALSE(out.ProtocolReplyDone);

    out = answers.TimerExpired(42);
    EXPECT_TRUE(out.Timers.empty());
    EXPECT_FALSE(out.TesterDone || out.ProtocolReplyDone || out.TesterShows);

    // After the port closed its handles match nothing, 0 included.
    answers.PortClosed();
    for (uint16_t handle : {Resp, Scan, uint16_t{0}}) {
        out = answers.TimerExpired(handle);
        EXPECT_FALSE(out.TesterDone || out.ProtocolReplyDone) << handle;
    }
}

TEST_F(MainPortAnswersTest, BytesForNobodyAreDropped) {
    const MainPortOutcome out = answers.Received(Bytes(":0103\r\n"), MainPortListener::Nobody);
    EXPECT_TRUE(out.Timers.empty());
    EXPECT_FALSE(out.TesterDone || out.ProtocolReplyDone || out.TesterShows);
    EXPECT_TRUE(state.MainRxText.empty());
}

TEST_F(MainPortAnswersTest, ALateAnswerIsTakenForNoRequestAndTheTesterShowsItAsItCame) {
    answers.Line().SetLine(CommSettings{});
    EXPECT_EQ(WaitMs(), 0);
    // The time-out: another request waits for the answer's time after it.
    clock.Advance(990);
    EXPECT_TRUE(answers.TimerExpired(Resp).TesterDone);
    EXPECT_EQ(WaitMs(), 990);
    // Its answer, late: the tester shows it, the settings window takes
    // nothing, nothing ends, and the guard is not lengthened.
    clock.Advance(400);
    MainPortOutcome out = answers.Received(Bytes(":0103\r\n"), MainPortListener::Tester);
    EXPECT_EQ(out.TesterShows, ":0103");
    EXPECT_FALSE(out.TesterDone || out.ProtocolReplyDone || !out.Timers.empty());
    answers.Clear();
    out = answers.Received(Bytes(":0103\r\n"), MainPortListener::SettingsWindow);
    EXPECT_FALSE(out.TesterShows || out.TesterDone || out.ProtocolReplyDone || !out.Timers.empty());
    EXPECT_TRUE(state.MainRxText.empty());
    EXPECT_EQ(WaitMs(), 590);
    clock.Advance(590);
    EXPECT_EQ(WaitMs(), 0);
    // In the settings window's conversation on the port opened again, a
    // sound answer lets the next request go at once; one the window finds
    // unsound keeps the line quiet.
    answers.PortOpened(Resp, Scan);
    Sent(MainPortListener::SettingsWindow);
    clock.Advance(50);
    EXPECT_TRUE(answers.Received(Bytes(":0103\r\n"), MainPortListener::SettingsWindow).ProtocolReplyDone);
    EXPECT_EQ(WaitMs(), 0);
    answers.Missed();
    EXPECT_EQ(WaitMs(), 990);
}

TEST_F(MainPortAnswersTest, BytesBeforeAnAnswerBeginsAreNoPartOfItButTheTesterShowsThem) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        SCOPED_TRACE(mode == CommMode::Rtu ? "RTU" : "ASCII");
        Use(mode);
        const std::vector<uint8_t> answer =
            mode == CommMode::Rtu ? std::vector<uint8_t>{0x01, 0x03, 0x02} : Bytes(":0103\r\n");
        // The settings window: a stray byte neither starts the answer nor
        // keeps its time-out off.
        Sent(MainPortListener::SettingsWindow);
        MainPortOutcome out = answers.Received(std::vector<uint8_t>{0x00}, MainPortListener::SettingsWindow);
        EXPECT_TRUE(out.Timers.empty());
        out = answers.Received(answer, MainPortListener::SettingsWindow);
        EXPECT_EQ(state.MainRxText, mode == CommMode::Rtu ? "010302" : ":0103");
        // The tester shows the stray byte as it came.
        Sent();
        std::vector<uint8_t> withStray{0x00};
        withStray.insert(withStray.end(), answer.begin(), answer.end());
        out = answers.Received(withStray, MainPortListener::Tester);
        EXPECT_EQ(out.TesterShows, mode == CommMode::Rtu ? "00010302" : std::string(1, '\0') + ":0103");
        EXPECT_EQ(out.TesterDone, mode == CommMode::Ascii);
    }
}

TEST_F(MainPortAnswersTest, AScanWindowThatHeardNothingLeavesNothingToGuard) {
    answers.Line().SetLine(CommSettings{});
    Sent(MainPortListener::SettingsWindow);
    clock.Advance(165);
    EXPECT_TRUE(answers.TimerExpired(Scan).ProtocolReplyDone);
    EXPECT_EQ(WaitMs(), 0);
    // The tester's time-out does guard.
    Sent();
    clock.Advance(990);
    answers.TimerExpired(Resp);
    EXPECT_EQ(WaitMs(), 990);
}

TEST_F(MainPortAnswersTest, AnAnswerKeepsAtMostAFrameAndSaysWhatWasDropped) {
    struct Case {
        CommMode mode;
        size_t sent;
        size_t kept;  // characters
        size_t dropped;
    } cases[] = {
        {CommMode::Ascii, 600, 513, 87},
        {CommMode::Rtu, 300, 512, 44},
        {CommMode::Ascii, 513, 513, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Use(c.mode);
        Sent();
        MainPortOutcome out;
        // In pieces, as a noisy line delivers them.
        for (size_t i = 0; i < c.sent; i += 100)
            out = answers.Received(std::vector<uint8_t>(std::min<size_t>(100, c.sent - i), 'A'),
                                   MainPortListener::Tester);
        EXPECT_EQ(state.MainRxText.size(), c.kept);
        const std::string note = c.dropped ? DroppedBytesNote(c.dropped) : "";
        EXPECT_EQ(*out.TesterShows, state.MainRxText + note);
        EXPECT_EQ(answers.TesterText(), state.MainRxText + note);
    }
    // A new request, or Clear Result, starts afresh.
    Sent();
    EXPECT_EQ(answers.TesterText(), "");
}

TEST_F(MainPortAnswersTest, BytesPastASoundAnswersLengthDoNotHoldItOpen) {
    Use(CommMode::Rtu);
    // A read of two registers: 9 bytes.
    answers.RequestSent(MainPortListener::Tester, std::vector<uint8_t>{0x01, 0x03, 0x10, 0x00, 0x00, 0x02, 0xC0, 0xCB},
                        990);
    for (size_t n = 1; n <= 12; ++n) {
        const MainPortOutcome out = answers.Received(std::vector<uint8_t>{0x01}, MainPortListener::Tester);
        EXPECT_EQ(out.Timers.empty(), n > 9) << n;
    }
    // A request of no foreseen answer is held open by every byte up to a frame.
    answers.RequestSent(MainPortListener::Tester, std::vector<uint8_t>{0x01, 0x2B, 0x0E, 0x01, 0x00, 0x00, 0x00, 0x00},
                        990);
    EXPECT_FALSE(answers.Received(std::vector<uint8_t>(100, 0x01), MainPortListener::Tester).Timers.empty());
}

TEST_F(MainPortAnswersTest, TheSettingsWindowsRtuAnswerEndsAtItsOwnLengthAndWhatFollowsIsNoPartOfIt) {
    Use(CommMode::Rtu);
    const std::vector<uint8_t> write = {0x01, 0x06, 0x47, 0x36, 0x00, 0x21, 0x23, 0x32};
    answers.RequestSent(MainPortListener::SettingsWindow, write, 990);
    std::vector<uint8_t> echo = write;
    echo.push_back(0x00);
    const MainPortOutcome out = answers.Received(echo, MainPortListener::SettingsWindow);
    EXPECT_TRUE(out.ProtocolReplyDone);
    EXPECT_EQ(state.MainRxText, "0106473600212332");
    // The tester's answer has no end but the pause: it shows all.
    Sent();
    EXPECT_FALSE(answers.Received(echo, MainPortListener::Tester).TesterDone);
    EXPECT_EQ(state.MainRxText, "010647360021233200");
}
