// The request engine end to end: real bytes through the real serial layer
// to simulated controllers on a pseudo-terminal, with a scripted scheduler.
#include <gtest/gtest.h>

#include <chrono>

#include "app/message_strings.h"
#include "tests/monitor/link_rig.h"
#include "tests/monitor/script_scheduler.h"

using namespace std::chrono_literals;

namespace {
// The engine with one slot (station 1) running and a scheduler that reads
// the script's stages; the first request goes out at Start. NextRequest
// keeps the state as the exchange left it in seen, before the next request.
struct EngineLink : LinkParts {
    EngineLink(CommMode Mode, std::vector<ScriptStep> Script, uint16_t FirstStage = 2)
        : LinkParts(Mode), engine(state, settings, line, gap, view, hooks),
          scheduler(state, engine, std::move(Script), FirstStage) {
        Deliver(engine);
        scheduler.beforeSend = [this] {
            if (!keepNext) return;
            keepNext = false;
            seen = state;
            seenText = view.errMessage;
            seenAdvances = scheduler.advances;
        };
    }

    void Start() {
        state.SlotRunning[0] = true;
        state.RunningCount = 1;
        state.SelectedSlot = 0;
        state.SlotAddress[0] = 1;
        ASSERT_TRUE(engine.OpenComPort());
        scheduler.SendNextRequest();
    }

    // Pumps until the engine has sent its next request. Once it has taken
    // Taken characters of the reply (-1: never), the reply timer is run out,
    // again after each extension; the number of time-outs is returned.
    int NextRequest(int Taken) {
        const int before = scheduler.sends;
        keepNext = true;
        int timeouts = 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (scheduler.sends == before && std::chrono::steady_clock::now() < deadline) {
            PumpFor(5ms);
            if (Taken >= 0 && state.MonitorRxCount + state.RxDiscardCount == Taken && state.RequestOutstanding) {
                // Handled once the request is done with or its extension begins.
                const bool extended = state.RtuExtensionUsed;
                RunOutReplyTimer();
                ++timeouts;
                PumpUntil([&] { return scheduler.sends != before || state.RtuExtensionUsed != extended; }, 2s);
            }
        }
        EXPECT_NE(scheduler.sends, before) << "no next request";
        return timeouts;
    }

    RequestEngine engine;
    ScriptScheduler scheduler;
    MonitorState seen;
    std::string seenText;
    int seenAdvances = 0;
    bool keepNext = false;
};

FaultSet Fault(void (*Set)(FaultSet&)) {
    FaultSet f;
    Set(f);
    return f;
}
}  // namespace

TEST(EngineLink, RepliesByModeGiveTheirCodeAndTheSameRequestAgainOnError) {
    const ScriptStep readTwo{0x03, 0x4700, 2}, readFifty{0x03, 0x4700, 50}, missing{0x03, 0x4900, 2};
    struct Case {
        const char* what;
        CommMode mode;
        ScriptStep request;
        FaultSet faults;
        int taken;  // characters taken before the time-out is due; -1: none is
        int code;
        const char* text;
        int timeouts;
    } cases[] = {
        {"ASCII whole", CommMode::Ascii, readTwo, {}, -1, 0, "", 0},
        {"RTU whole", CommMode::Rtu, readTwo, {}, -1, 0, "", 0},
        {"ASCII in chunks", CommMode::Ascii, readTwo, Fault([](FaultSet& f) { f.Chunks = {4, 4}; f.ChunkPause = 30ms; }), -1, 0, "", 0},
        {"RTU in chunks", CommMode::Rtu, readTwo, Fault([](FaultSet& f) { f.Chunks = {2, 3}; f.ChunkPause = 30ms; }), -1, 0, "", 0},
        {"ASCII bad LRC", CommMode::Ascii, readTwo, Fault([](FaultSet& f) { f.BadChecksum = true; }), -1, 81, MsgReceivedChecksumError, 0},
        {"RTU bad CRC", CommMode::Rtu, readTwo, Fault([](FaultSet& f) { f.BadChecksum = true; }), -1, 81, MsgReceivedChecksumError, 0},
        {"ASCII wrong station", CommMode::Ascii, readTwo, Fault([](FaultSet& f) { f.WrongStation = true; }), -1, 80, MsgAddressNotCorrect, 0},
        {"RTU wrong station", CommMode::Rtu, readTwo, Fault([](FaultSet& f) { f.WrongStation = true; }), -1, 80, MsgAddressNotCorrect, 0},
        {"ASCII exception", CommMode::Ascii, missing, {}, -1, 82, " Read error : illegal address  !!!", 0},
        // Whole at its five bytes, whatever the function.
        {"RTU exception", CommMode::Rtu, missing, {}, -1, 82, " Read error : illegal address  !!!", 0},
        {"ASCII silence", CommMode::Ascii, readTwo, Fault([](FaultSet& f) { f.Silent = true; }), 0, 83, MsgRxTimeoutError, 1},
        {"RTU silence", CommMode::Rtu, readTwo, Fault([](FaultSet& f) { f.Silent = true; }), 0, 83, MsgRxTimeoutError, 1},
        // Past the receive buffer: the rest is dropped until the time-out.
        {"ASCII overlong", CommMode::Ascii, readFifty, {}, 211, 80, MsgRcvFormatError, 1},
        {"RTU overlong", CommMode::Rtu, readFifty, {}, 105, 80, MsgRcvFormatError, 1},
        {"ASCII cut before LF", CommMode::Ascii, readTwo, Fault([](FaultSet& f) { f.CutAfter = 9; }), 9, 83, MsgRxTimeoutError, 1},
        {"RTU cut short", CommMode::Rtu, readTwo, Fault([](FaultSet& f) { f.CutAfter = 6; }), 6, 81, MsgReceivedChecksumError, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineLink rig(c.mode, {c.request, {0x03, 0x4701, 1}});
        rig.scheduler.limit = 2;
        rig.AddController(1, ControllerModel::B, c.faults);
        rig.Start();
        EXPECT_EQ(rig.NextRequest(c.taken), c.timeouts);
        EXPECT_EQ(rig.seen.CommErrorCode, c.code);
        EXPECT_EQ(rig.seenText, c.text);
        EXPECT_EQ(rig.seen.ErrorCount[0], c.code == 0 ? 0u : 1u);
        // The same request again goes once the line has been quiet a while.
        ASSERT_TRUE(PumpUntil([&] { return rig.bus.Log().Records().size() >= 2; }, 5s));
        const auto log = rig.bus.Log().Records();
        // An error leaves the stage as it was: the same request again. A
        // refused read would be refused again: the stage moves on.
        const bool again = c.code != 0 && c.code != 82;
        EXPECT_EQ(log[1].Raw == log[0].Raw, again);
        EXPECT_EQ(rig.seenAdvances, again ? 0 : 1);
        if (c.code == 0) {
            EXPECT_EQ(rig.seen.RxWords[0], 253u);
            EXPECT_EQ(rig.seen.RxWords[1], 300u);
        }
        EXPECT_TRUE(LinkParts::Shown().empty());
    }
}

TEST(EngineLink, AnOverlongReplyLeavesNothingForTheNextOne) {
    EngineLink rig(CommMode::Rtu, {{0x03, 0x4700, 50}});
    rig.AddController(1, ControllerModel::G);
    rig.Start();
    rig.NextRequest(105);
    EXPECT_EQ(rig.seen.CommErrorCode, 80);
    // The same request again, and its reply starts clean in the buffer.
    rig.NextRequest(105);
    EXPECT_EQ(rig.seen.CommErrorCode, 80);
    EXPECT_EQ(rig.seenText, MsgRcvFormatError);
    EXPECT_EQ(rig.seen.ErrorCount[0], 2u);
}

TEST(EngineLink, AnRtuIdentifyReplyIsTakenAtItsTimeout) {
    EngineLink rig(CommMode::Rtu, {{0x67, 0x0012, 3}, {0x03, 0x4724, 2}}, 0);
    rig.AddController(1, ControllerModel::G);
    rig.Start();
    rig.scheduler.limit = 1;
    // Eleven bytes are all of it: no extension.
    EXPECT_EQ(rig.NextRequest(11), 1);
    EXPECT_EQ(rig.seen.CommErrorCode, 0);
    EXPECT_EQ(rig.scheduler.modelIds, 1);
    EXPECT_EQ(rig.seen.RxWords[0], 2u);
    EXPECT_EQ(rig.seen.RxWords[1], 6u);
    EXPECT_EQ(rig.seen.RxWords[2], 0x160u);
}

TEST(EngineLink, TheOlderModelIsIdentifiedByItsOwnAnswer) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        for (ControllerModel model : {ControllerModel::OlderA, ControllerModel::OlderAException}) {
            EngineLink rig(mode, {{0x67, 0x0012, 3}, {0x03, 0x470F, 2}}, 0);
            rig.scheduler.limit = 1;
            rig.AddController(1, model);
            rig.Start();
            // RTU: the older model's own answer has no length of its own and
            // ends by the time-out and its extension; its exception answer is
            // whole at its five bytes.
            const bool byTimeOut = mode == CommMode::Rtu && model == ControllerModel::OlderA;
            EXPECT_EQ(rig.NextRequest(byTimeOut ? 5 : -1), byTimeOut ? 2 : 0);
            EXPECT_EQ(rig.seen.ModelLetter[0], 'A');
            EXPECT_EQ(rig.seen.CommErrorCode, 0);
            EXPECT_EQ(rig.seenAdvances, 1);
        }
    }
}

TEST(EngineLink, ABroadcastEndsBySilence) {
    for (CommMode mode : {CommMode::Ascii, CommMode::Rtu}) {
        EngineLink rig(mode, {{0x06, 0x4701, 0x0140, RequestKind::Write}});
        int steps = 0;
        rig.hooks.AdvanceDownloadProgress = [&] { ++steps; };
        rig.state.DownloadActive = rig.state.BroadcastActive = rig.state.WritePending = true;
        rig.scheduler.limit = 1;
        rig.AddController(1, ControllerModel::B);
        rig.Start();
        EXPECT_EQ(rig.state.MonitorReplyTicks, mode == CommMode::Rtu ? 10 : 5);
        ASSERT_TRUE(rig.bus.Log().WaitFor(1, 5s));
        EXPECT_EQ(rig.bus.Log().Records()[0].Station, 0);
        EXPECT_EQ(rig.NextRequest(0), 1);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
        EXPECT_EQ(rig.bus.Register(1, 0x4701), 0x0140);
    }
}

TEST(EngineLink, FourTimeoutsStopTheSlotAndTheLineIsGivenBack) {
    EngineLink rig(CommMode::Ascii, {{0x03, 0x4700, 2}});
    rig.AddController(1, ControllerModel::C, Fault([](FaultSet& f) { f.Silent = true; }));
    rig.Start();
    EXPECT_EQ(rig.arbiter.PortOwner(), OwnerMonitor);
    for (int i = 0; i < 3; ++i) rig.NextRequest(0);
    EXPECT_TRUE(rig.scheduler.dropped.empty());
    rig.NextRequest(0);
    EXPECT_EQ(rig.scheduler.dropped, std::vector<int>{0});
    EXPECT_EQ(rig.state.RunningCount, 0);
    // No slot runs: the next request is none, and the port closes.
    EXPECT_TRUE(PumpUntil([&] { return rig.port.PortState() == psClosed; }));
    EXPECT_EQ(rig.arbiter.PortOwner(), OwnerFree);
    ASSERT_TRUE(rig.bus.Log().WaitFor(4, 5s));
    EXPECT_EQ(rig.bus.Log().Records().size(), 4u);
}

TEST(EngineLink, ClosingWhileARequestIsOutClosesAtTheReplyOrTheTimeout) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "time-out" : "reply");
        EngineLink rig(CommMode::Ascii, {{0x03, 0x4700, 2}});
        FaultSet faults;
        faults.Silent = silent;
        faults.Delay = 50ms;
        rig.AddController(1, ControllerModel::B, faults);
        rig.Start();
        rig.engine.Close2Click();
        EXPECT_EQ(rig.view.closed, 0);
        if (silent) {
            ASSERT_TRUE(rig.bus.Log().WaitFor(1, 5s));
            rig.RunOutReplyTimer();
        }
        EXPECT_TRUE(PumpUntil([&] { return rig.view.closed == 1; }));
        EXPECT_EQ(rig.scheduler.sends, 1);
        EXPECT_EQ(rig.scheduler.advances, 0);
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
    }
}
