// The port component's waits for text, its registered users and Assign,
// on a pseudo-terminal.
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt_ui_runner.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/event_loop_yield.h"
#include "serial/exceptions.h"
#include "serial/ticks.h"
#include "sim/pty_line.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {
class PortOnPty : public testing::Test {
protected:
    // Maps COM 1 to the line and gives the port its number but leaves it closed, so each test
    // opens it once its handlers are in place.
    void SetUp() override {
        setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1);
        port.SetComNumber(1);
    }
    void TearDown() override { unsetenv("TCCOMM_PORTS"); }

    QtUiRunner runner;
    PtyLine line;
    // Declared last, so the port is destroyed before the line it uses.
    TComPort port;
};
}  // namespace

TEST_F(PortOnPty, AWaitTakesTheTextWhileTheEventsWait) {
    int announced = 0;
    std::string rest;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        ++announced;
        while (cp.CharReady()) rest.push_back(static_cast<char>(cp.GetChar()));
    });
    std::string seen;
    port.OnWaitChar = [&](TCustomComPort&, uint8_t c) { seen.push_back(static_cast<char>(c)); };
    port.SetOpen(true);

    port.PrepareWait();  // the answer to what is sent next is kept for the wait
    port.PutString("AT\r");
    EXPECT_EQ(line.ReadFor(3, 5s), "AT\r");
    ASSERT_TRUE(line.Write("noise ok\rrest"));
    // The bytes arrive during these 150 ms, yet no data event fires while the wait is prepared.
    PumpFor(150ms);
    EXPECT_EQ(announced, 0);
    // The last argument true lets 'ok' in the text match 'OK'.
    EXPECT_TRUE(port.WaitForString("OK", 36, false, true));
    // OnWaitChar sees every byte up to the end of the match and nothing after it.
    EXPECT_EQ(seen, "noise ok");

    // Once the wait is over the events come again, with what it left.
    EXPECT_TRUE(PumpUntil([&] { return rest == "\rrest"; }));
    // What the wait left, '\rrest', comes in a single data event.
    EXPECT_EQ(announced, 1);
}

TEST_F(PortOnPty, AWaitForSeveralStringsNamesTheOneThatCame) {
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("ERR 3 ERROR"));
    // Patterns are split at '|' and the result is the 1-based number of the one that matched:
    // 'ERROR' is second, and 'ERR 3' matches none.
    EXPECT_EQ(port.WaitForMultiString("OK|ERROR|BUSY", 36, false, false, '|'), 2);
    ASSERT_TRUE(line.Write("xxbusy"));
    // With case ignored, 'busy' matches the third pattern, split this time at ';'.
    EXPECT_EQ(port.WaitForMultiString("OK;ERROR;BUSY", 36, false, true, ';'), 3);

    const auto start = std::chrono::steady_clock::now();
    // A two-tick wait that finds nothing returns false, after at least 55 ms.
    EXPECT_FALSE(port.WaitForString("never", 2, false, false));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms);
}

// Nothing touches the component after the handler of its wait closed or
// destroyed it (the sanitizer sees to the destroyed one).
TEST_F(PortOnPty, AWaitEndsWhenItsCharacterHandlerClosesOrDestroysThePort) {
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<TComPort>&)> act;
    } cases[] = {
        {"closed", [](std::unique_ptr<TComPort>& P) { P->SetOpen(false); }},
        {"destroyed", [](std::unique_ptr<TComPort>& P) { P.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = std::make_unique<TComPort>();
        own->SetComNumber(1);
        int taken = 0;
        // Taken by reference, so reset inside the handler destroys the component while its wait is
        // running; the wait must end false after the one byte.
        own->OnWaitChar = [&](TCustomComPort&, uint8_t) {
            ++taken;
            c.act(own);
        };
        own->SetOpen(true);
        ASSERT_TRUE(line.Write("xOK"));
        // The raw pointer makes the call, since own may be reset during it.
        TComPort* waiting = own.get();
        EXPECT_FALSE(waiting->WaitForString("OK", 36, false, false));
        EXPECT_EQ(taken, 1);
    }
}

// The port reads the line only once its handler has returned: a wait there
// would wait for nothing, and is refused. The events go on.
TEST_F(PortOnPty, AWaitInsideATriggerHandlerIsRefused) {
    std::vector<int32_t> refused;
    int announced = 0;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        ++announced;
        // Preparing a wait and both waits are tried in turn from inside the handler, each one
        // expected to raise.
        for (const std::function<void()>& wait : std::initializer_list<std::function<void()>>{
                 [&] { cp.PrepareWait(); },
                 [&] { cp.WaitForString("OK", 36, false, false); },
                 [&] { cp.WaitForMultiString("OK|ERROR", 36, false, false, '|'); },
             }) {
            try {
                wait();
            } catch (const ESerialException& e) {
                refused.push_back(e.ErrorCode);
            }
        }
        while (cp.CharReady()) cp.GetChar();
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("first"));
    ASSERT_TRUE(PumpUntil([&] { return announced == 1; }));
    // All three are refused with secSequenceError.
    EXPECT_EQ(refused, (std::vector<int32_t>{secSequenceError, secSequenceError, secSequenceError}));
    ASSERT_TRUE(line.Write("second"));
    // A second event shows the refusals did not stop delivery.
    EXPECT_TRUE(PumpUntil([&] { return announced == 2; }));
}

// The program's yield turns the event loop while a wait goes on, and a
// request to quit ends the wait and is kept for the program's loop.
TEST_F(PortOnPty, AYieldingWaitKeepsTheEventLoopTurning) {
    // Installs the yield that turns the Qt event loop during waits; Restore clears the hook when
    // the test ends.
    InstallEventLoopYield();
    struct Restore {
        ~Restore() { SetYieldHook(nullptr); }
    } restore;
    port.SetOpen(true);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 5 ms timer counts loop turns; a count above 0 shows the four-tick wait yielded.
    timer.start(5);
    EXPECT_FALSE(port.WaitForString("never", 4, true, false));
    EXPECT_GT(ticks, 0);

    // A posted quit must end a wait of MaxTimerTicks well inside 10 s.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.WaitForString("never", MaxTimerTicks, true, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(SafeYield(), QuitMessage);  // still waiting for the program's loop
    // The quit is removed so it does not reach a later test.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
}

TEST(CheckForString, MatchesAcrossPartialStarts) {
    struct Case {
        const char* input;
        const char* pattern;
        bool ignoreCase;
        int at;  // the 1-based input position where the match completes, 0 for none
    } cases[] = {
        {"xxOKxx", "OK", false, 4},
        {"aaab", "aab", false, 4},  // the third 'a' breaks one start and continues another
        {"abababc", "ababc", false, 7},
        {"Ok", "OK", false, 0},
        {"xok", "OK", true, 3},
        {"O K", "OK", false, 0},
        {"anything", "", false, 0},
    };
    TComPort port;
    for (const Case& c : cases) {
        // index carries the partial match from one call to the next and is back at 0 after a
        // match.
        uint16_t index = 0;
        int at = 0;
        const std::string in = c.input;
        // Feeding stops at the first match, and at is 1-based: 'xxOK' against 'OK' gives 4.
        for (size_t i = 0; i < in.size() && at == 0; ++i)
            if (port.CheckForString(index, static_cast<uint8_t>(in[i]), c.pattern, c.ignoreCase)) at = static_cast<int>(i + 1);
        EXPECT_EQ(at, c.at) << c.input << " / " << c.pattern;
        if (at) {
            EXPECT_EQ(index, 0) << "starts again after a match";
        }
    }
}

namespace {
// Shared log every kind of user writes to; tests clear it before the step they check.
std::vector<std::string> gLog;

struct UserWindow : TTriggerWindow {
    explicit UserWindow(std::string N) : name(std::move(N)) {}
    void WindowProc(uint32_t Msg, uint32_t wParam, int32_t lParam) override {
        const char* what = Msg == PortOpenMsg ? "open" : Msg == PortClosingMsg ? "closing"
                                                  : Msg == PortClosedMsg ? "closed" : "?";
        // A '!' marks a message with a nonzero wParam or lParam; none of the expected entries has
        // one.
        gLog.push_back(name + ":" + what + (wParam || lParam ? "!" : ""));
    }
    std::string name;
};

// Name is the data pointer of the registration; plain users only hear open and closed.
void Plain(void* Name, TCustomComPort&, bool Opening) {
    gLog.push_back(*static_cast<std::string*>(Name) + (Opening ? ":open" : ":closed"));
}

// Extended users also hear the closing notice.
void Extended(void* Name, TCustomComPort&, TCallbackType Type) {
    gLog.push_back(*static_cast<std::string*>(Name) + (Type == ctOpen ? ":open" : Type == ctClosing ? ":closing" : ":closed"));
}

using Log = std::vector<std::string>;
}  // namespace

TEST_F(PortOnPty, UsersAreToldLastRegisteredFirst) {
    UserWindow window("window"), windowEx("windowEx");
    std::string cb = "callback", cbEx = "callbackEx";
    port.RegisterUser(&window);
    port.RegisterUserEx(&windowEx);
    port.RegisterUserCallback({&cb, &Plain});
    port.RegisterUserCallbackEx({&cbEx, &Extended});
    port.OnPortOpen = [](TCustomComPort&) { gLog.push_back("OnPortOpen"); };
    port.OnPortClose = [](TCustomComPort&) { gLog.push_back("OnPortClose"); };

    gLog.clear();
    port.SetOpen(true);
    // Users hear of the open in reverse order of registration, the extended callback first, and
    // OnPortOpen comes last.
    EXPECT_EQ(gLog, (Log{"callbackEx:open", "callback:open", "windowEx:open", "window:open", "OnPortOpen"}));
    gLog.clear();
    port.SetOpen(false);
    // Only the extended users hear 'closing', all of them before any 'closed', and OnPortClose
    // comes last.
    EXPECT_EQ(gLog, (Log{"callbackEx:closing", "windowEx:closing", "callbackEx:closed", "callback:closed",
                         "windowEx:closed", "window:closed", "OnPortClose"}));

    port.DeregisterUser(&window);
    port.DeregisterUser(&windowEx);
    std::string other = "other";
    // The record matches on the data pointer as well as the function, so a different object leaves
    // the cb registration in place.
    port.DeregisterUserCallback({&other, &Plain});  // another object: not this user
    port.DeregisterUserCallbackEx({&cbEx, &Extended});
    gLog.clear();
    port.SetOpen(true);
    EXPECT_EQ(gLog, (Log{"callback:open", "OnPortOpen"}));
    port.DeregisterUserCallback({&cb, &Plain});
    gLog.clear();
    port.SetOpen(false);
    EXPECT_EQ(gLog, (Log{"OnPortClose"}));
}

namespace {
// A user that, told of the coming close, deregisters another.
struct Deregistering {
    TPortCallback other;
    static void Told(void* Self, TCustomComPort& CP, TCallbackType Type) {
        // On the closing notice it deregisters the other user's record.
        if (Type == ctClosing) CP.DeregisterUserCallback(static_cast<Deregistering*>(Self)->other);
    }
};
}  // namespace

// While the component is destroyed, every user keeps its record and hears of
// the close; on an ordinary close, the user deregistered is not told.
TEST_F(PortOnPty, DeregisteringDuringTheDestructionsCloseChangesNothing) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        std::string name = "user";
        auto own = std::make_unique<TComPort>();
        own->SetComNumber(1);
        // other holds the same record as the plain user registered below.
        Deregistering other{{&name, &Plain}};
        own->RegisterUserCallback({&name, &Plain});
        own->RegisterUserCallbackEx({&other, &Deregistering::Told});
        own->SetOpen(true);
        gLog.clear();
        if (destroy)
            own.reset();
        else
            own->SetOpen(false);
        // Destroyed, the plain user still hears 'closed' though deregistered during closing;
        // closed normally, it hears nothing.
        EXPECT_EQ(gLog, destroy ? Log{"user:closed"} : Log{});
    }
}

TEST_F(PortOnPty, AssignTakesSettingsEventsUsersAndTriggers) {
    std::string name = "user";
    port.RegisterUserCallback({&name, &Plain});
    port.SetBaud(9600);
    port.SetParity(pEven);
    port.SetDataBits(7);
    port.SetStopBits(2);
    port.TraceName = "other.trc";
    port.Tag = 5;
    int timers = 0;
    TCustomComPort* firedOn = nullptr;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerTimerMsg) return;
        ++timers;
        firedOn = &cp;
    });
    port.SetOpen(true);
    const uint16_t timer = port.AddTimerTrigger();

    TComPort copy;
    // The copy's own COM 3 is replaced by the source's COM 1.
    copy.SetComNumber(3);
    copy.Assign(port);
    // Assign takes the settings but not the open state.
    EXPECT_FALSE(copy.Open());
    EXPECT_EQ(copy.ComNumber(), 1);
    EXPECT_EQ(copy.Baud(), 9600);
    EXPECT_EQ(copy.Parity(), pEven);
    EXPECT_EQ(copy.DataBits(), 7);
    EXPECT_EQ(copy.StopBits(), 2);
    EXPECT_EQ(copy.TraceName, "other.trc");
    EXPECT_EQ(copy.Tag, 5);

    // The source closes first so the copy can take the device.
    port.SetOpen(false);
    gLog.clear();
    copy.SetOpen(true);  // the copied user hears of it; the timer came along
    EXPECT_EQ(gLog, (Log{"user:open"}));
    EXPECT_EQ(line.StopBits(), 2);
    copy.SetTimerTrigger(timer, 1, true);
    EXPECT_TRUE(PumpUntil([&] { return timers == 1; }));
    // The copied timer trigger fires on the copy, not on the source.
    EXPECT_EQ(firedOn, &copy);
}
