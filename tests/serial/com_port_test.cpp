// The port component end to end: a COM number that the port catalog maps
// to a pseudo-terminal, events on the user-interface thread.
#include "serial/com_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/qt_ui_runner.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"
#include "sim/pty_line.h"
#include "tests/serial/self_destroying_port.h"
#include "tests/support/open_files.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {
// Maps COM 1 to the pseudo-terminal through TCCOMM_PORTS before each test; tests that need more
// ports replace the list, and TearDown removes it so no mapping reaches later tests.
class ComPortTest : public testing::Test {
protected:
    void SetUp() override { Ports("1=" + line.SlavePath()); }
    void TearDown() override { unsetenv("TCCOMM_PORTS"); }
    // The list takes number=path entries separated by commas, as in 1=<path>,2=<path>.
    static void Ports(const std::string& List) { setenv("TCCOMM_PORTS", List.c_str(), 1); }

    // The code of the exception that opening raises; 0 when it opens.
    static int32_t OpenError(TComPort& Port) {
        try {
            Port.SetOpen(true);
        } catch (const std::exception& e) {
            // XlatException turns the caught exception into the numeric code the tests compare.
            return XlatException(e);
        }
        return 0;
    }

    QtUiRunner runner;
    PtyLine line;
};
}  // namespace

TEST_F(ComPortTest, OpenErrors) {
    // COM 2 names a path that does not exist and COM 7 is missing from the list; both must give
    // secBadId.
    Ports("1=" + line.SlavePath() + ",2=/dev/tccomm-missing");
    struct Case {
        uint16_t com;
        bool prompt;
        int32_t code;
    } cases[] = {
        {2, true, secBadId},             // the catalog names a device that is not there
        {7, true, secBadId},             // a number the catalog does not have
        {0, false, secNoPortSelected},   // no number and no prompting
        {0, true, secNoPortSelected},    // no number and nobody to ask
    };
    // Each case uses a fresh component, and after the failed open both Open and PortState must
    // report the port closed.
    for (const Case& c : cases) {
        TComPort port;
        port.SetComNumber(c.com);
        port.PromptForPort = c.prompt;
        EXPECT_EQ(OpenError(port), c.code) << "COM" << c.com;
        EXPECT_FALSE(port.Open());
        EXPECT_EQ(port.PortState(), psClosed);
    }
}

TEST_F(ComPortTest, ASecondComponentOnTheSameDeviceIsRefusedAndARetryWorks) {
    TComPort first, second;
    first.SetComNumber(1);
    second.SetComNumber(1);
    // The first component holds the device, so the second one gets EAlreadyOpen with
    // secAlreadyOpen and the fixed message.
    first.SetOpen(true);
    try {
        second.SetOpen(true);
        FAIL() << "opened twice";
    } catch (const EAlreadyOpen& e) {
        EXPECT_EQ(e.ErrorCode, secAlreadyOpen);
        EXPECT_STREQ(e.what(), "ie_Open - device already open");
    }
    EXPECT_FALSE(second.Open());
    first.SetOpen(false);
    EXPECT_EQ(OpenError(second), 0);  // the same component, settings intact, opens now
    EXPECT_TRUE(second.Open());
}

TEST_F(ComPortTest, PromptGivesTheNumberWhenNoneIsSet) {
    // The prompt hook supplies COM 1 when SetOpen finds no number set; it is cleared at the end
    // because it is set outside the component.
    SetPortPrompt([]() -> uint16_t { return 1; });
    TComPort port;
    EXPECT_EQ(OpenError(port), 0);
    EXPECT_EQ(port.ComNumber(), 1);
    SetPortPrompt(nullptr);
}

namespace {
// The conversation every tool has: queue a request, arm a time-out, take
// the bytes of each data-available event, re-arm, complete at LF.
struct Exchange {
    TComPort port;
    // Handle from AddTimerTrigger, used to stop and re-arm the time-out.
    uint16_t timer = 0;
    std::string reply;
    bool complete = false, timedOut = false;
    // Handle carried by the timer event, compared with timer afterwards.
    uint16_t firedHandle = 0;

    explicit Exchange(uint16_t Com) {
        port.SetComNumber(Com);
        // On each data-available event data counts the waiting bytes; the handler stops the timer,
        // takes them all and re-arms for 18 ticks unless the reply so far ends in LF.
        port.SetOnTrigger([this](TCustomComPort& cp, uint16_t msg, uint16_t handle, uint16_t data) {
            if (msg == TriggerAvailMsg) {
                // For a data-available event the test expects the handle and the data argument to
                // be equal.
                EXPECT_EQ(handle, data);
                cp.SetTimerTrigger(timer, 0, false);
                for (uint16_t i = 0; i < data; ++i) reply.push_back(static_cast<char>(cp.GetChar()));
                if (!reply.empty() && reply.back() == '\n')
                    complete = true;
                else
                    cp.SetTimerTrigger(timer, 18, true);
            } else if (msg == TriggerTimerMsg) {
                firedHandle = handle;
                timedOut = true;
            }
        });
    }
    void Send(const std::string& Frame) {
        port.SetOpen(true);
        // Added after SetOpen, since on a closed port AddTimerTrigger would open it itself or
        // throw.
        timer = port.AddTimerTrigger();
        port.PutBlock(reinterpret_cast<const uint8_t*>(Frame.data()), static_cast<uint16_t>(Frame.size()));
        // Armed only after the frame is queued; 18 ticks is at least 990 ms, as the
        // silent-far-side test checks.
        port.SetTimerTrigger(timer, 18, true);
    }
};
}  // namespace

TEST_F(ComPortTest, RequestAndReplyRoundTrip) {
    Exchange x(1);
    x.Send(":010300000001FB\r\n");
    EXPECT_EQ(line.ReadFor(17, 5s), ":010300000001FB\r\n");
    // The reply comes split: ':01030200' in 3-byte chunks 30 ms apart and then '64\r\n', so the
    // handler must gather several events and re-arm between them.
    ASSERT_TRUE(line.WriteChunks(":01030200", {3}, 30ms));
    ASSERT_TRUE(line.Write("64\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return x.complete; }));
    EXPECT_EQ(x.reply, ":0103020064\r\n");
    EXPECT_FALSE(x.timedOut);
}

TEST_F(ComPortTest, ASilentFarSideGivesTheTimerEventWithItsHandle) {
    Exchange x(1);
    const auto start = std::chrono::steady_clock::now();
    x.Send(":010300000001FB\r\n");
    EXPECT_TRUE(PumpUntil([&] { return x.timedOut; }));
    EXPECT_EQ(x.firedHandle, x.timer);
    // 18 ticks at 55 ms each make 990 ms, the least time the time-out may take.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 18 * 55ms);
    EXPECT_FALSE(x.complete);
}

TEST_F(ComPortTest, ClosingFromInsideTheHandlerFinishesOnceTheLoopTurns) {
    TComPort port;
    port.SetComNumber(1);
    int calls = 0;
    TPortState stateInHandler = psOpen;
    bool openInHandler = false;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        ++calls;
        // After SetOpen(false) inside the handler the port reports psShuttingDown yet Open stays
        // true; GetChar then returns 0 and PutString sends nothing, without raising.
        cp.SetOpen(false);
        stateInHandler = cp.PortState();
        openInHandler = cp.Open();
        EXPECT_EQ(cp.GetChar(), 0);  // every call is a no-op now
        cp.PutString("ignored");
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("x"));
    // The close finishes only after the handler has returned and the event loop has turned.
    EXPECT_TRUE(PumpUntil([&] { return port.PortState() == psClosed; }));
    // One call only: no further data event reaches a port that is closing.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stateInHandler, psShuttingDown);
    EXPECT_TRUE(openInHandler);
    EXPECT_FALSE(port.Open());
    // Nothing from the PutString made during the close reaches the line.
    EXPECT_EQ(line.ReadUntilIdle(50ms, 200ms), "");

    TComPort other;  // the device was let go: anyone may open it
    other.SetComNumber(1);
    EXPECT_EQ(OpenError(other), 0);
}

TEST_F(ComPortTest, ADeviceThatGoesAwayIsToldOnceAndClosingThenLetsItGo) {
    TComPort port;
    port.SetComNumber(1);
    int gone = 0;
    port.SetOnDeviceGone([&](TCustomComPort& cp) {
        ++gone;
        cp.SetOpen(false);
    });
    port.SetOpen(true);
    const std::string device = line.SlavePath();
    line.CloseFarSide();
    EXPECT_TRUE(PumpUntil([&] { return port.PortState() == psClosed; }));
    // Pumping on for 200 ms gives a second notice the chance to arrive; the count must stay at 1.
    PumpFor(200ms);
    EXPECT_EQ(gone, 1);
    // Nothing holds the device, so it comes back under its name.
    EXPECT_EQ(FilesOpenOn(device), 0);

    // A new line replaces the mapping of COM 1, and the same component opens again on it.
    PtyLine back;
    Ports("1=" + back.SlavePath());
    EXPECT_EQ(OpenError(port), 0);
    port.PutString("again");
    EXPECT_EQ(back.ReadFor(5, 5s), "again");
}

TEST_F(ComPortTest, AReopenAskedForDuringTheCloseIsCarriedOut) {
    TComPort port;
    port.SetComNumber(1);
    int opens = 0;
    port.OnPortOpen = [&](TCustomComPort&) { ++opens; };
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        while (cp.CharReady()) cp.GetChar();
        cp.SetOpen(false);
        cp.SetOpen(true);
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("x"));
    EXPECT_TRUE(PumpUntil([&] { return opens == 2 && port.PortState() == psOpen; }));
    EXPECT_TRUE(port.Open());
    port.PutString("back");  // the reopened port works
    EXPECT_EQ(line.ReadFor(4, 5s), "back");
}

TEST_F(ComPortTest, ComNumberChangedInsideTheHandlerKeepsTheTriggers) {
    PtyLine second;
    Ports("1=" + line.SlavePath() + ",2=" + second.SlavePath());
    TComPort port;
    port.SetComNumber(1);
    port.SetOpen(true);
    // The timer handle is made while the port is still on COM 1.
    const uint16_t timer = port.AddTimerTrigger();
    bool fired = false;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t handle, uint16_t) {
        if (msg == TriggerAvailMsg) {
            while (cp.CharReady()) cp.GetChar();
            // Changing the number inside the handler moves the open port to COM 2.
            cp.SetComNumber(2);
        } else if (msg == TriggerTimerMsg && handle == timer) {
            fired = true;
        }
    });
    ASSERT_TRUE(line.Write("x"));
    EXPECT_TRUE(PumpUntil([&] { return port.PortState() == psOpen && port.ComNumber() == 2; }));
    port.SetTimerTrigger(timer, 1, true);  // the handle is still good on the new port
    EXPECT_TRUE(PumpUntil([&] { return fired; }));
    port.PutString("on two");
    EXPECT_EQ(second.ReadFor(6, 5s), "on two");
}

TEST_F(ComPortTest, AHandlerThatHoldsTheUserInterfaceLosesAndDoublesNoByte) {
    TComPort port;
    port.SetComNumber(1);
    std::string got;
    bool first = true;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t data) {
        if (msg != TriggerAvailMsg) return;
        if (first) {
            // Longer than the notification's limit, while more bytes arrive.
            first = false;
            // Bytes written while the handler is held must come in a later event, once and after
            // 'start '.
            ASSERT_TRUE(line.Write("more bytes"));
            std::this_thread::sleep_for(3300ms);
        }
        for (uint16_t i = 0; i < data; ++i) got.push_back(static_cast<char>(cp.GetChar()));
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("start "));
    // 16 is the length of 'start more bytes'; pumping 200 ms more would catch a byte delivered
    // twice.
    EXPECT_TRUE(PumpUntil([&] { return got.size() >= 16; }));
    PumpFor(200ms);
    EXPECT_EQ(got, "start more bytes");
}

TEST_F(ComPortTest, LineSettersReachTheDevice) {
    TComPort port;
    port.SetComNumber(1);
    // The rate set before opening is applied at open; setters on an open port reach the far side
    // at once.
    port.SetBaud(9600);
    port.SetOpen(true);
    EXPECT_EQ(line.LineSpeed(), 9600u);
    // Stop bits left at their default show as one on the far side.
    EXPECT_EQ(line.StopBits(), 1);
    port.SetBaud(38400);
    port.SetStopBits(2);
    EXPECT_EQ(line.LineSpeed(), 38400u);
    EXPECT_EQ(line.StopBits(), 2);
    // Parity and data bits change on the open port without raising; only the rate is read back
    // afterwards.
    port.SetParity(pEven);
    port.SetDataBits(7);
    EXPECT_EQ(port.Baud(), 38400);
}

TEST_F(ComPortTest, AClosedPortOpensOnFirstUseOrRaises) {
    TComPort port;
    port.SetComNumber(1);
    EXPECT_GT(port.AddTimerTrigger(), 0);  // AutoOpen opens it
    EXPECT_TRUE(port.Open());
    port.SetOpen(false);
    port.AutoOpen = false;
    // Without AutoOpen a closed port raises ECommNotOpen instead of opening.
    EXPECT_THROW(port.AddTimerTrigger(), ECommNotOpen);
    port.SetOpen(true);
    // An empty input buffer raises EBufferIsEmpty, and a 5000-byte string raises
    // EOutputBufferTooSmall.
    EXPECT_THROW(port.GetChar(), EBufferIsEmpty);
    std::string big(5000, 'x');
    EXPECT_THROW(port.PutString(big), EOutputBufferTooSmall);
}

TEST_F(ComPortTest, DestroyedWhileItsCloseIsPendingFinishesTheClose) {
    // Twenty rounds, to catch the destructor racing the close that is still finishing.
    for (int round = 0; round < 20; ++round) {
        auto port = std::make_unique<TComPort>();
        port->SetComNumber(1);
        bool closed = false;
        port->SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
            if (msg != TriggerAvailMsg) return;
            while (cp.CharReady()) cp.GetChar();
            cp.SetOpen(false);
            closed = true;
        });
        port->SetOpen(true);
        ASSERT_TRUE(line.Write("x"));
        ASSERT_TRUE(PumpUntil([&] { return closed; }));
        port.reset();  // the dispatch thread may still be finishing the close
        TComPort next;
        next.SetComNumber(1);
        // A fresh component opening the device each round shows the destroyed one let it go.
        ASSERT_EQ(OpenError(next), 0);
    }
}

TEST_F(ComPortTest, AComponentDestroyedByItsOwnHandlerIsNotTouchedAfterwards) {
    SelfDestroyingPort x;
    x.port->SetOpen(true);
    ASSERT_TRUE(line.Write("x"));
    ASSERT_TRUE(PumpUntil([&] { return x.gone.load(); }));
    // A further 100 ms of pumping gives any late event time to arrive before the check.
    PumpFor(100ms);
    EXPECT_FALSE(x.availAfterwards);
    TComPort next;  // the device was let go
    next.SetComNumber(1);
    EXPECT_EQ(OpenError(next), 0);
}

// A handler that closes its port can hand the device to another component
// at once, as the device copy and the firmware update do.
TEST_F(ComPortTest, AHandlerThatClosesItsPortMayOpenTheDeviceAgainAtOnce) {
    TComPort port, other;
    port.SetComNumber(1);
    other.SetComNumber(1);
    int32_t otherOpen = -1;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        cp.SetOpen(false);
        // other opens the same device while port's close is still pending; 0 means the device was
        // let go inside SetOpen(false), before the loop turned.
        otherOpen = OpenError(other);
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("x"));
    ASSERT_TRUE(PumpUntil([&] { return otherOpen != -1; }));
    EXPECT_EQ(otherOpen, 0);
    EXPECT_TRUE(PumpUntil([&] { return port.PortState() == psClosed; }));
    other.PutString("mine");
    EXPECT_EQ(line.ReadFor(4, 5s), "mine");
}

// Removing triggers from a closed port opens it first (with AutoOpen), so
// the triggers removed do not come back with the next open.
TEST_F(ComPortTest, TriggersRemovedFromAClosedPortStayRemoved) {
    TComPort port;
    port.SetComNumber(1);
    port.SetOpen(true);
    const uint16_t a = port.AddTimerTrigger();
    const uint16_t b = port.AddTimerTrigger();
    port.SetOpen(false);
    // With AutoOpen, RemoveTrigger on the closed port opens it first, as Open then shows.
    port.RemoveTrigger(a);
    EXPECT_TRUE(port.Open());
    // The removed handle is now refused, while b still works.
    EXPECT_THROW(port.SetTimerTrigger(a, 1, true), EBadTriggerHandle);
    port.SetTimerTrigger(b, 1, true);

    port.SetOpen(false);
    port.RemoveAllTriggers();
    EXPECT_TRUE(port.Open());
    EXPECT_THROW(port.SetTimerTrigger(b, 1, true), EBadTriggerHandle);

    port.SetOpen(false);
    port.AutoOpen = false;
    port.RemoveAllTriggers();  // closed and not to be opened: nothing to do
    EXPECT_FALSE(port.Open());
}

TEST_F(ComPortTest, AHandlerMayOpenAnotherPort) {
    PtyLine second;
    Ports("1=" + line.SlavePath() + ",2=" + second.SlavePath());
    TComPort port, other;
    port.SetComNumber(1);
    other.SetComNumber(2);
    bool opened = false;
    port.SetOnTrigger([&](TCustomComPort& cp, uint16_t msg, uint16_t, uint16_t) {
        if (msg != TriggerAvailMsg) return;
        while (cp.CharReady()) cp.GetChar();
        other.SetOpen(true);  // takes the list of open ports: it must be free here
        opened = other.Open();
    });
    port.SetOpen(true);
    ASSERT_TRUE(line.Write("x"));
    EXPECT_TRUE(PumpUntil([&] { return opened; }));
}

TEST_F(ComPortTest, ATraceSwitchedOnIsWrittenWhenThePortCloses) {
    const std::string dir = testing::TempDir();
    TComPort port;
    port.SetComNumber(1);
    port.TraceName = dir + "/tccomm-trace.trc";
    port.TraceHex = false;
    // Any trace left by an earlier run is deleted, so the file read back holds only this run.
    std::remove(port.TraceName.c_str());
    port.SetTracing(tlOn);
    port.SetOpen(true);
    port.PutString("AB");
    EXPECT_EQ(line.ReadFor(2, 5s), "AB");
    ASSERT_TRUE(line.Write("x\r"));
    // Waits until both received bytes are in the input buffer before taking them.
    ASSERT_TRUE(PumpUntil([&] { return port.InBuffUsed() == 2; }));
    EXPECT_EQ(port.GetChar(), 'x');
    EXPECT_EQ(port.GetChar(), '\r');
    port.SetOpen(false);
    // Closing writes the trace and switches tracing off.
    EXPECT_EQ(port.Tracing(), tlOff);

    std::ifstream in(port.TraceName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sent bytes come in one block and received bytes in another; the CR is written as [13] while
    // the printable x is written as it is.
    EXPECT_EQ(text, "Transmit: \r\nAB\r\n\r\nReceive: \r\nx[13]");
}
