// The tester end to end: the main window's handlers drive the real serial
// layer against a simulated controller on a pseudo-terminal.
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <chrono>

#include "app/message_strings.h"
#include "app/port_setup.h"
#include "serial/com_port.h"
#include "sim/pty_line.h"
#include "tests/app/modal_watch.h"
#include "tests/app/tester_fixture.h"

using namespace std::chrono_literals;

namespace {
const QString Timeout = QString::fromUtf8(MsgReceivedDataTimeout);

// The result is a fault set under which the station hears requests and never answers.
FaultSet Silent() {
    FaultSet f;
    f.Silent = true;
    return f;
}

using TesterLink = TesterTest;
}  // namespace

TEST_F(TesterLink, AnAsciiCommandGoesOutByteExactAndItsAnswerIsShown) {
    AddStation(FrameMode::Ascii);
    ComposeRead();
    ASSERT_EQ(form->Tester().SendEdit->text(), ":010310000002EA");
    // While the request is out, the tester owns the port, is waiting for an answer, and the
    // toolbar is disabled.
    form->Tester().SendBt->click();
    EXPECT_EQ(arbiter.PortOwner(), OwnerTester);
    EXPECT_TRUE(state.TerminalAwaiting);
    EXPECT_FALSE(form->Controls().ToolBar1->isEnabled());

    EXPECT_TRUE(Shows(AsciiAnswer));
    ASSERT_TRUE(bus.Log().WaitFor(1, 5s));
    // The raw bytes on the line are the SendEdit text followed by CR LF.
    EXPECT_EQ(bus.Log().Records()[0].Raw, ":010310000002EA\r\n");
    // A single exchange ends at the LF: the line is given back.
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(state.TerminalAwaiting);
    EXPECT_TRUE(form->Controls().ToolBar1->isEnabled());

    // Clear empties both the shown answer and the stored received text.
    form->Tester().SClearBt->click();
    EXPECT_TRUE(form->Tester().RcvEdit->text().isEmpty());
    EXPECT_TRUE(state.MainRxText.empty());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(TesterLink, AnRtuAnswerInPiecesIsShownAsItComesAndEndsAfterThePause) {
    FaultSet pieces;
    pieces.Chunks = {4};
    // The answer comes as the first 4 bytes, then a pause, then the rest.
    pieces.ChunkPause = 300ms;  // well inside the 18-tick pause that ends an answer
    AddStation(FrameMode::Rtu, pieces);
    UseSettings(Com1Rtu9600);
    ComposeRead();
    ASSERT_EQ(form->Tester().SendEdit->text(), " 010310000002C0CB");
    QStringList shown;
    QObject::connect(form->Tester().RcvEdit, &QLineEdit::textChanged, [&](const QString& t) {
        if (!t.isEmpty()) shown << t;
    });
    form->Tester().SendBt->click();

    ASSERT_TRUE(PumpUntil([&] { return !state.TerminalAwaiting; }));
    EXPECT_EQ(form->Tester().RcvEdit->text(), RtuAnswer);
    // The empty texts were left out of the handler's list, so the two entries are the first four
    // bytes, 01 03 04 00, and then the whole answer.
    EXPECT_EQ(shown, QStringList({"01030400", RtuAnswer}));
    ASSERT_TRUE(bus.Log().WaitFor(1, 5s));
    // The RTU request goes out as the eight bytes parsed from SendEdit, without the leading space.
    EXPECT_EQ(bus.Log().Records()[0].Raw, std::string("\x01\x03\x10\x00\x00\x02\xC0\xCB", 8));
    EXPECT_TRUE(LineFree());
}

TEST_F(TesterLink, NoAnswerIsATimeoutAndFreesTheLine) {
    struct Case {
        const char* what;
        FaultSet faults;
        int32_t settings;
    } cases[] = {
        {"silent station", Silent(), Com1Ascii9600},
        {"the program at 19200 baud, the station at 9600", {}, Com1Ascii19200},
    };
    AddStation(FrameMode::Ascii);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The station's faults are replaced on each pass, so the first case's silence does not
        // carry into the second.
        bus.Edit(1, [&](Station& s) { s.Faults() = c.faults; });
        const size_t before = bus.Log().Records().size();
        UseSettings(c.settings);
        ComposeRead();
        form->Tester().SendBt->click();
        EXPECT_TRUE(Shows(Timeout));
        EXPECT_TRUE(LineFree());
        EXPECT_FALSE(state.TerminalAwaiting);
        ASSERT_TRUE(bus.Log().WaitFor(before + 1, 5s));
        // Records()[before] is this case's own request, and the station must not have answered it.
        EXPECT_FALSE(bus.Log().Records()[before].Answered);
    }
}

TEST_F(TesterLink, RepeatSendsUntilStoppedKeepingThePortOpen) {
    AddStation(FrameMode::Ascii, Silent());
    ComposeRead();
    form->Tester().RSendBt->click();
    EXPECT_EQ(form->Tester().RSendBt->text(), "Stop");
    EXPECT_FALSE(form->Tester().SendBt->isEnabled());
    EXPECT_TRUE(form->Timer1->isActive());
    // The repeat timer fires every 1500 ms.
    EXPECT_EQ(form->Timer1->interval(), 1500);

    // Each silence is a time-out; the port stays open for the next send.
    ASSERT_TRUE(PumpUntil([&] { return bus.Log().Records().size() >= 3; }));
    EXPECT_TRUE(Shows(Timeout));
    // Between time-outs the port stays open and is still owned by the tester.
    EXPECT_TRUE(form->ComPortMain.Open());
    EXPECT_EQ(arbiter.PortOwner(), OwnerTester);
    for (const RequestRecord& r : bus.Log().Records()) EXPECT_EQ(r.Raw, ":010310000002EA\r\n");

    // Pressing Stop restores the buttons, stops the timer, clears the repeat flag and gives the
    // line back.
    form->Tester().RSendBt->click();
    EXPECT_EQ(form->Tester().RSendBt->text(), "Repeat");
    EXPECT_TRUE(form->Tester().SendBt->isEnabled());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(state.TerminalRepeat);
    EXPECT_TRUE(LineFree());
    EXPECT_TRUE(form->Controls().ToolBar1->isEnabled());
}

TEST_F(TesterLink, RepeatSendsOnlyOnThePortTheTesterHolds) {
    AddStation(FrameMode::Ascii);
    ComposeRead();
    // The settings window has the main port (its bus scan).
    ApplyCommSettings(form->ComPortMain, state.Settings);
    // The port is opened for the device protocol, so the tester does not hold it.
    ASSERT_TRUE(arbiter.OpenFor(OwnerDeviceProtocol, form->ComPortMain));
    form->Tester().RSendBt->click();
    ASSERT_TRUE(state.TerminalRepeat);
    // A tick driven by hand while another owner holds the port must not send or start waiting.
    form->Timer1Timer();
    EXPECT_FALSE(state.TerminalAwaiting);
    EXPECT_TRUE(state.MainRxText.empty());
    // The port is closed for that owner so the fixture's teardown finds it free.
    arbiter.CloseFor(OwnerDeviceProtocol, form->ComPortMain);
}

TEST_F(TesterLink, AnAnswerFollowedByAStrayByteStillEndsAtItsLF) {
    PtyLine line;
    PointCom1At(line.SlavePath());
    ComposeRead();
    form->Tester().SendBt->click();
    // The tester is pointed at a bare pseudo-terminal, not at the simulated bus. The 17 bytes are
    // the 15-character request plus CR LF.
    ASSERT_EQ(line.ReadFor(17, 5s), ":010310000002EA\r\n");
    // A stray '?' follows the answer's LF. The exchange must still end at the LF.
    ASSERT_TRUE(line.Write(std::string(AsciiAnswer) + "\r\n?"));
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(state.TerminalAwaiting);
    // Only the start of the text is checked, so whether the '?' is shown is left open.
    EXPECT_TRUE(form->Tester().RcvEdit->text().startsWith(AsciiAnswer));
}

TEST_F(TesterLink, ATextLongerThanAFrameIsRefusedAndNothingIsSent) {
    AddStation(FrameMode::Ascii);
    ComposeRead();
    // These 99 characters are one more than an ASCII frame takes.
    form->Tester().SendEdit->setText(":" + QString(98, 'A'));
    for (QPushButton* button : {form->Tester().SendBt, form->Tester().RSendBt}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Each button must raise exactly one modal window with the too-long message, and must
        // leave the port closed, unowned and idle.
        ModalWatch watch;
        button->click();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].Text.toStdString(), SendTextTooLongMessage(CommMode::Ascii));
        EXPECT_FALSE(form->ComPortMain.Open());
        EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
        EXPECT_FALSE(state.TerminalAwaiting);
        EXPECT_FALSE(state.TerminalRepeat);
    }

    // The longest text that fits goes out whole.
    form->Tester().SendEdit->setText(":" + QString(97, 'A'));
    form->Tester().SendBt->click();
    ASSERT_TRUE(bus.Log().WaitFor(1, 5s));
    // The 98-character text goes out whole with CR LF added.
    EXPECT_EQ(bus.Log().Records()[0].Raw, ":" + std::string(97, 'A') + "\r\n");
}

TEST_F(TesterLink, AFailedOpenIsShownAndLeavesTheLineFree) {
    AddStation(FrameMode::Ascii);
    // COM1 is pointed at a path that does not exist, so the port's open fails.
    PointCom1At(dir.path().toStdString() + "/no-such-device");
    ComposeRead();
    form->Tester().SendBt->click();
    ASSERT_EQ(Exceptions().size(), 1u);
    // The layer's message names the port and its device.
    EXPECT_EQ(Exceptions()[0].rfind("COM1 (" + bus.SlavePath() + "): ", 0), 0u) << Exceptions()[0];
    EXPECT_EQ(arbiter.PortOwner(), OwnerFree);
    EXPECT_FALSE(form->ComPortMain.Open());
    EXPECT_FALSE(state.TerminalAwaiting);

    // Nothing is left held: with the device back, Send works.
    PointCom1At(bus.SlavePath());
    form->Tester().SendBt->click();
    EXPECT_TRUE(Shows(AsciiAnswer));
    EXPECT_TRUE(LineFree());
}

TEST_F(TesterLink, ClosingThePanelWithARequestOutLetsTheNextSendGo) {
    AddStation(FrameMode::Ascii, Silent());
    ComposeRead();
    form->Tester().SendBt->click();
    ASSERT_TRUE(state.TerminalAwaiting);
    // The station has heard the request and keeps quiet: no late answer to it.
    ASSERT_TRUE(bus.Log().WaitFor(1, std::chrono::seconds(10)));
    // Exit hides the panel, gives the line back and ends the wait even though no answer came.
    form->Tester().SExitBt->click();
    EXPECT_TRUE(form->Controls().TESTPL->isHidden());
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(state.TerminalAwaiting);

    // The station's faults are cleared and the panel reopened, so the next Send can get an answer.
    bus.Edit(1, [](Station& s) { s.Faults() = {}; });
    form->ToolButton4Click();
    form->Tester().SendBt->click();
    EXPECT_TRUE(Shows(AsciiAnswer));
}

TEST_F(TesterLink, AnswersForTheSettingsWindowGoToItsHook) {
    struct Case {
        FrameMode mode;
        int32_t settings;
        std::string request;
        const char* answer;
    } cases[] = {
        {FrameMode::Ascii, Com1Ascii9600, ":010310000002EA\r\n", AsciiAnswer},
        {FrameMode::Rtu, Com1Rtu9600, std::string("\x01\x03\x10\x00\x00\x02\xC0\xCB", 8), RtuAnswer},
    };
    int done = 0;
    std::string got;
    // The hook counts its calls, keeps the received text, and closes the port for the device
    // protocol. That close is what lets LineFree succeed.
    form->SetProtocolReplyDone([&] {
        ++done;
        got = state.MainRxText;
        arbiter.CloseFor(OwnerDeviceProtocol, form->ComPortMain);
    });
    // With this false, main-port answers go to the settings-window hook rather than to the tester
    // panel.
    state.MainPortToTerminal = false;
    AddStation(FrameMode::Ascii);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The station is rebuilt in this case's framing, and the program's settings are matched to
        // it below.
        bus.Edit(1, [&](Station& s) { s = MakeStation(c.mode); });
        UseSettings(c.settings);
        done = 0;
        state.MainRxText.clear();
        TComPort& port = form->ComPortMain;
        ApplyCommSettings(port, state.Settings);
        ASSERT_TRUE(arbiter.OpenFor(OwnerDeviceProtocol, port));
        const uint16_t scanTimer = port.AddTimerTrigger();
        // PortOpened gets a fresh trigger plus the scan trigger made just above.
        form->MainAnswers().PortOpened(port.AddTimerTrigger(), scanTimer);
        port.PutBlock(reinterpret_cast<const uint8_t*>(c.request.data()), static_cast<uint16_t>(c.request.size()));
        form->MainAnswers().RequestSent(
            MainPortListener::SettingsWindow,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.request.data()), c.request.size()), 990);
        // The scan trigger is armed for 18 ticks, the pause that ends an answer.
        port.SetTimerTrigger(state.MainScanTimer, 18, true);
        ASSERT_TRUE(PumpUntil([&] { return done > 0; }));
        // The hook runs exactly once for each answer.
        EXPECT_EQ(done, 1);
        EXPECT_EQ(got, c.answer);
        // The tester's answer field stays empty, because the answer was routed to the hook.
        EXPECT_TRUE(form->Tester().RcvEdit->text().isEmpty());
        EXPECT_TRUE(LineFree());
    }
}

// A tester request whose answer never comes ends at its time-out even while
// the settings window is open: the expiry goes by its handle.
TEST_F(TesterLink, ATimeoutReachesTheTesterWhileTheSettingsWindowIsOpen) {
    AddStation(FrameMode::Ascii, Silent());
    // Two ticks keep the time-out short, because only its delivery matters here.
    state.TesterReplyTicks = 2;  // the time-out's length is not what is tested
    int settingsWindowCalls = 0;
    form->SetProtocolReplyDone([&] { ++settingsWindowCalls; });
    ComposeRead();
    form->Tester().SendBt->click();
    ASSERT_TRUE(state.TerminalAwaiting);
    // Routing is switched to the settings window only after the tester's request is out.
    state.MainPortToTerminal = false;
    EXPECT_TRUE(Shows(Timeout));
    EXPECT_TRUE(LineFree());
    EXPECT_FALSE(state.TerminalAwaiting);
    // The time-out must reach the tester, and the settings-window hook must never be called.
    EXPECT_EQ(settingsWindowCalls, 0);
    // Routing is set back to the tester so the next Send shows its answer in the panel.
    state.MainPortToTerminal = true;

    // Send works again.
    bus.Edit(1, [](Station& s) { s.Faults() = {}; });
    form->Tester().SendBt->click();
    EXPECT_TRUE(Shows(AsciiAnswer));
}
