// The request engine on a fake line: what the serial line cannot show
// exactly (the RTU gap, the order of events), the transfer answers, and the
// error limits.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <span>
#include <vector>

#include "app/message_strings.h"
#include "tests/monitor/engine_test_fixture.h"

namespace {
std::vector<uint8_t> Garbage() { return {'?', 0x00, 0x7F}; }
}  // namespace

TEST(RequestEngine, RtuWithTwoSlotsWaitsForTheGapOnATimer) {
    EngineRig rig;
    rig.Start(CommMode::Rtu, 2);
    // Nothing goes out and nothing waits on the thread: the gap timer runs.
    EXPECT_TRUE(rig.line.sent.empty());
    EXPECT_TRUE(rig.gap.running);
    EXPECT_GT(rig.gap.startedMs, 20);
    EXPECT_TRUE(rig.engine.Busy());
    EXPECT_FALSE(rig.state.RequestOutstanding);
    // Bytes that come meanwhile belong to no request.
    rig.Deliver(Garbage());
    EXPECT_EQ(rig.state.MonitorRxCount, 0);
    EXPECT_TRUE(rig.line.input.empty());

    rig.engine.GapElapsed();
    ASSERT_EQ(rig.line.sent.size(), 1u);
    EXPECT_TRUE(rig.state.RequestOutstanding);
    EXPECT_TRUE(rig.line.armed);
    EXPECT_EQ(rig.line.armedTicks, 10);

    // The next request waits again; a port closed meanwhile drops it.
    rig.Deliver(rig.Frame({1, 0x03, 4, 0, 1, 0, 2}));
    EXPECT_EQ(rig.line.sent.size(), 1u);
    EXPECT_TRUE(rig.gap.running);
    rig.engine.CloseComPort();
    EXPECT_FALSE(rig.gap.running);
    EXPECT_FALSE(rig.engine.Busy());
    rig.engine.GapElapsed();
    EXPECT_EQ(rig.line.sent.size(), 1u);

    // A frame whose slot is stopped while it waits does not go; the next
    // request is asked for instead.
    EngineRig stopped;
    stopped.Start(CommMode::Rtu, 2);
    stopped.state.SlotRunning[0] = false;
    stopped.state.RunningCount = 1;
    stopped.state.PolledSlot = 1;
    stopped.engine.GapElapsed();
    EXPECT_EQ(stopped.scheduler.sends, 2);
    ASSERT_EQ(stopped.line.sent.size(), 1u);
    EXPECT_EQ(stopped.line.sent[0][0], 2);
}

TEST(RequestEngine, OneRtuSlotOrAsciiSendsAtOnce) {
    for (auto [mode, slots] : {std::pair{CommMode::Rtu, 1}, std::pair{CommMode::Ascii, 3}}) {
        EngineRig rig;
        rig.Start(mode, slots);
        EXPECT_EQ(rig.line.sent.size(), 1u);
        EXPECT_FALSE(rig.gap.running);
    }
}

TEST(RequestEngine, CloseWhileARequestIsOutWaitsForItsReplyOrTimeout) {
    for (bool reply : {true, false}) {
        SCOPED_TRACE(reply ? "reply" : "time-out");
        EngineRig rig;
        rig.Start(CommMode::Ascii);
        rig.engine.Close2Click();
        EXPECT_EQ(rig.view.closed, 0);
        EXPECT_TRUE(rig.state.CloseDeferred);
        if (reply)
            rig.Deliver(rig.Frame({1, 0x03, 4, 0, 1, 0, 2}));
        else
            rig.TimeOut();
        EXPECT_EQ(rig.view.closed, 1);
        // The window closes instead: nothing is decoded, counted or sent.
        EXPECT_EQ(rig.scheduler.advances, 0);
        EXPECT_EQ(rig.scheduler.sends, 1);
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
        EXPECT_FALSE(rig.state.RequestOutstanding);
    }
    EngineRig idle;
    idle.engine.Close2Click();
    EXPECT_EQ(idle.view.closed, 1);
}

TEST(RequestEngine, AnyCharacterResetsTheTimeoutCount) {
    EngineRig rig;
    rig.Start(CommMode::Ascii);
    rig.TimeOut();
    rig.TimeOut();
    EXPECT_EQ(rig.state.TimeoutCount[0], 2);
    rig.Deliver(Garbage());
    EXPECT_EQ(rig.state.TimeoutCount[0], 0);
    // Cut before its LF: dropped at the time-out.
    rig.TimeOut();
    EXPECT_EQ(rig.state.CommErrorCode, 83);
    EXPECT_EQ(rig.state.TimeoutCount[0], 1);
}

TEST(RequestEngine, FourTimeoutsInARowDropTheSlotAndEndItsTransfer) {
    EngineRig rig;
    rig.state.DownloadActive = true;
    rig.view.progressVisible = true;
    rig.Start(CommMode::Ascii);
    for (int i = 0; i < 3; ++i) rig.TimeOut();
    EXPECT_EQ(rig.view.errMessage, "Received data time out error");
    EXPECT_EQ(rig.scheduler.sends, 4);  // the same request each time
    EXPECT_TRUE(rig.scheduler.dropped.empty());
    EXPECT_TRUE(rig.state.DownloadActive);

    rig.TimeOut();
    EXPECT_EQ(rig.scheduler.dropped, std::vector<int>{0});
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(rig.state.TimeoutCount[0], 0);
    EXPECT_EQ(rig.state.ErrorCount[0], 4u);
    // The write to a device that went away ends, and the user is told.
    EXPECT_FALSE(rig.state.DownloadActive);
    EXPECT_FALSE(rig.view.progressVisible);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "DEVICE 1 does not answer and was disconnected: the transfer was stopped.");
    // No slot runs: the scheduler closes the port.
    EXPECT_FALSE(rig.line.open);
}

TEST(RequestEngine, TheFourthRefusalEndsEveryTransferAndSaysWhy) {
    EngineRig rig;
    int rampEnded = 0, menuEnded = 0;
    rig.hooks.RampTransferEnded = [&] { ++rampEnded; };
    rig.hooks.MenuTransferEnded = [&](bool ReadAll) { menuEnded += ReadAll ? 10 : 1; };
    MonitorState& s = rig.state;
    s.UploadActive = s.RampReadRequest = s.MenuReadAllRequest = s.WritePending = true;
    rig.view.progressVisible = true;
    rig.Start(CommMode::Ascii);
    const auto refused = rig.Frame({1, 0x83, 2});
    for (int i = 0; i < 3; ++i) rig.Deliver(refused);
    EXPECT_EQ(rig.view.errMessage, " Read error : illegal address  !!!");
    EXPECT_EQ(s.ReadErrorCount, 3);
    EXPECT_EQ(rig.scheduler.advances, 0);
    EXPECT_TRUE(s.UploadActive && s.RampReadRequest && s.MenuReadAllRequest);

    rig.Deliver(refused);
    EXPECT_FALSE(s.UploadActive || s.RampReadRequest || s.MenuReadAllRequest || s.WritePending);
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_EQ(rampEnded, 1);
    EXPECT_EQ(menuEnded, 1);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgTransferRefused);
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(s.ReadErrorCount, 0);
    EXPECT_TRUE(s.RefreshPage);
    EXPECT_EQ(rig.view.errorShown[0], 4u);
    EXPECT_EQ(rig.view.runLed[0], ColourRed);
    EXPECT_EQ(rig.view.errColour, ColourRed);

    // A good exchange turns the slot's LED green again.
    rig.Deliver(rig.Frame({1, 0x03, 4, 0, 1, 0, 2}));
    EXPECT_EQ(rig.view.runLed[0], ColourGreen);
}

TEST(RequestEngine, AFailedOpenSaysWhyAndTakesNothing) {
    EngineRig rig;
    rig.line.failWith = "ie_Open - device already open";
    EXPECT_FALSE(rig.engine.OpenComPort());
    EXPECT_EQ(EngineRig::Shown(), std::vector<std::string>{"ie_Open - device already open"});
    rig.line.failWith = nullptr;
    rig.line.refuse = true;
    EXPECT_FALSE(rig.engine.OpenComPort());
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgComPortInUse);
    rig.line.refuse = false;
    EXPECT_TRUE(rig.engine.OpenComPort());
    EXPECT_EQ(rig.line.opens, 1);
    EXPECT_EQ(rig.state.ReplyTimerHandle, rig.line.timerHandle);
    EXPECT_FALSE(rig.line.armed);
}

TEST(RequestEngine, WriteEchoes) {
    enum class Reply { Echo, Altered, Refused };
    struct Case {
        const char* what;
        RequestKind kind;
        std::function<void(MonitorState&)> before;
        Reply reply;
        int code;
        std::function<bool(const MonitorState&)> after;
    } cases[] = {
        {"unlock", RequestKind::Unlock, [](MonitorState& s) { s.UnlockPending = s.WritePending = true; },
         Reply::Echo, 0, [](const MonitorState& s) { return !s.UnlockPending && s.Unlocked && s.WritePending; }},
        {"write", RequestKind::Write, [](MonitorState& s) { s.WritePending = true; }, Reply::Echo, 0,
         [](const MonitorState& s) { return !s.WritePending && s.RefreshPage; }},
        {"altered echo", RequestKind::Write, [](MonitorState& s) { s.WritePending = s.UnlockPending = true; },
         Reply::Altered, 84, [](const MonitorState& s) { return !s.WritePending && !s.UnlockPending && s.RefreshPage; }},
        {"refused write", RequestKind::Write, [](MonitorState& s) { s.WritePending = true; }, Reply::Refused, 84,
         [](const MonitorState& s) { return !s.WritePending && s.RefreshPage; }},
        {"model C password", RequestKind::Write,
         [](MonitorState& s) {
             s.WritePending = s.SecurityWrite = true;
             s.ModelLetter[0] = 'C';
         },
         Reply::Altered, 0,
         [](const MonitorState& s) { return !s.WritePending && !s.SecurityWrite && s.ReidentifySelected && s.RefreshPage; }},
        {"ramp/soak step", RequestKind::Write, [](MonitorState& s) { s.WritePending = s.RampWriteRequest = true; },
         Reply::Echo, 0, [](const MonitorState& s) { return !s.WritePending && s.RampWriteStep == 1 && !s.RefreshPage; }},
        {"echo to a read", RequestKind::Poll, [](MonitorState&) {}, Reply::Echo, 82,
         [](const MonitorState& s) { return !s.RefreshPage; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig({{0x06, 0x4701, 5, c.kind}});
        // The pending write is the one the script sends.
        rig.state.WriteRegister = 0x4701;
        rig.state.WriteValue = 5;
        c.before(rig.state);
        rig.state.RefreshPage = false;
        rig.Start(CommMode::Rtu);
        switch (c.reply) {
        case Reply::Echo: rig.Deliver(rig.Echo()); break;
        case Reply::Altered: rig.Deliver(rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x04})); break;
        case Reply::Refused: rig.Deliver(rig.Frame({1, 0x86, 2})); break;
        }
        EXPECT_EQ(rig.state.CommErrorCode, c.code);
        EXPECT_TRUE(c.after(rig.state));
        EXPECT_EQ(rig.scheduler.sends, 2);
    }
}

// A write queued while another is out is not taken for done by the
// other's echo, whatever that echo brings.
TEST(RequestEngine, AWriteQueuedWhileAnotherIsOutStillGoes) {
    enum class Reply { Echo, Altered };
    for (Reply reply : {Reply::Echo, Reply::Altered}) {
        EngineRig rig({{0x06, 0x4701, 5, RequestKind::Write}});
        rig.state.WriteRegister = 0x4701;
        rig.state.WriteValue = 5;
        rig.state.WritePending = true;
        rig.Start(CommMode::Rtu);
        rig.state.WriteRegister = 0x4723;
        rig.state.WriteValue = 0;
        rig.Deliver(reply == Reply::Echo ? rig.Echo() : rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x04}));
        EXPECT_TRUE(rig.state.WritePending);
        EXPECT_EQ(rig.state.WriteRegister, 0x4723);
    }
}

TEST(RequestEngine, ADownloadStepEndsAtItsEchoOrABroadcastsSilence) {
    for (bool broadcast : {false, true}) {
        EngineRig rig({{0x06, 0x4701, 5, RequestKind::Write}});
        int steps = 0;
        rig.hooks.AdvanceDownloadProgress = [&] { ++steps; };
        rig.state.DownloadActive = rig.state.WritePending = true;
        rig.state.BroadcastActive = broadcast;
        rig.Start(CommMode::Ascii);
        if (broadcast) {
            EXPECT_EQ(rig.line.LastSent(), ":000647010005AD\r\n");
            EXPECT_EQ(rig.line.armedTicks, 5);
            rig.TimeOut();
        } else {
            EXPECT_EQ(rig.line.armedTicks, 50);
            rig.Deliver(rig.Echo());
        }
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
        EXPECT_EQ(rig.scheduler.sends, 2);
    }
}

TEST(RequestEngine, TheOlderModelAnswersIdentifyWithItsOwnFunction) {
    for (uint8_t function : {0x77, 0xE7}) {
        EngineRig rig({{0x67, 0x0012, 3}}, 0);
        int layouts = 0;
        rig.hooks.ApplyModelLayout = [&] { ++layouts; };
        rig.Start(CommMode::Ascii);
        rig.Deliver(rig.Frame({1, function, 1}));
        EXPECT_EQ(rig.state.ModelLetter[0], 'A');
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(rig.scheduler.advances, 1);
        EXPECT_EQ(rig.state.CommErrorCode, 0);
    }
    // Past identification the same reply is a refused read.
    EngineRig rig;
    rig.Start(CommMode::Ascii);
    rig.Deliver(rig.Frame({1, 0xE7, 1}));
    EXPECT_EQ(rig.state.CommErrorCode, 82);
    EXPECT_EQ(rig.view.errMessage, " Read error : illegal function !!!");
    EXPECT_EQ(rig.state.ModelLetter[0], ModelUnknown);
}

TEST(RequestEngine, PollAnswersGoToRxWordsAndTheDecoderOfTheirStage) {
    EngineRig rig({{0x03, 0x4700, 2}, {0x03, 0x4720, 3}}, 3);
    int live = 0, page = 0;
    rig.hooks.DecodeMonitorValues = [&] { ++live; };
    rig.hooks.DecodeParameterPage = [&] { ++page; };
    rig.Start(CommMode::Ascii);
    rig.Deliver(rig.Frame({1, 0x03, 4, 0x00, 0xFD, 0x01, 0x2C}));
    EXPECT_EQ(rig.state.RxWords[0], 253u);
    EXPECT_EQ(rig.state.RxWords[1], 300u);
    EXPECT_EQ(live, 1);
    // A read whose byte count disagrees with its length is a bad frame.
    rig.Deliver(rig.Frame({1, 0x03, 6, 0x00, 0x01}));
    EXPECT_EQ(rig.state.CommErrorCode, 80);
    EXPECT_EQ(rig.scheduler.advances, 1);
    // A slot started afresh while the request was out: its answer is for a
    // stage no longer asked for, and is not decoded.
    rig.state.PollStage = 15;
    rig.Deliver(rig.Frame({1, 0x03, 6, 0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(rig.state.CommErrorCode, 0);
}

namespace {
// The answers of a parameter upload, each a read of one register.
struct UploadRig : EngineRig {
    UploadRig(uint8_t Model, bool ForRampSoak) : EngineRig({{0x03, 0x474C, 1, RequestKind::Upload}}) {
        state.ModelLetter[0] = Model;
        state.FirmwareVersion[0] = 0x0160;
        state.UploadActive = true;
        state.RampReadRequest = ForRampSoak;
        view.progressVisible = true;
        hooks.RampProgress = [this](int p) { rampBar = p; };
        Start(CommMode::Rtu);
    }
    int rampBar = -1;
};
}  // namespace

TEST(RequestEngine, AnUploadStoresEachIndexAndValue) {
    UploadRig rig('B', false);
    for (int i = 0; i < 256; ++i) {
        rig.Deliver(rig.OneWord(static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)));
        if (i == 127) {
            EXPECT_EQ(rig.view.progress, 500);
        }
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(rig.state.ParameterBuffer[255 - i], static_cast<uint8_t>(i * 7));
    const auto& b = rig.state.ParameterBuffer;
    EXPECT_EQ(b[256], 'B');
    EXPECT_EQ(b[257], 0x01);
    EXPECT_EQ(b[258], 0x60);
    EXPECT_EQ(b[259], static_cast<uint8_t>('B' + 0x01 + 0x60));
    EXPECT_FALSE(rig.state.UploadActive);
    EXPECT_FALSE(rig.view.progressVisible);
    EXPECT_FALSE(rig.view.Enabled(MonitorMenu::SAVE1));
    for (MonitorMenu m : {MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL})
        EXPECT_TRUE(rig.view.Enabled(m));
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "RUB V1.60 parameters successful upload into buffer");
    EXPECT_EQ(rig.view.told[0].Caption, "Upload Done");
    EXPECT_EQ(rig.state.BufferVersionText, "RUB V1.60");
}

TEST(RequestEngine, AModelGUploadStoresWordsLowByteFirstAndWalksItsRegisters) {
    UploadRig rig('G', false);
    std::vector<int> registers;
    for (int k = 0; k < 108; ++k) {
        rig.Deliver(rig.OneWord(static_cast<uint8_t>(k), static_cast<uint8_t>(k + 100)));
        registers.push_back(rig.state.UploadRegister);
    }
    for (int k = 0; k < 108; ++k) {
        EXPECT_EQ(rig.state.ParameterBuffer[2 * k], k + 100);
        EXPECT_EQ(rig.state.ParameterBuffer[2 * k + 1], k);
    }
    EXPECT_EQ(registers[0], 0x1002);
    EXPECT_EQ(registers[58], 0x103C);
    EXPECT_EQ(registers[59], 0x1100);
    EXPECT_EQ(registers[106], 0x112F);
    EXPECT_EQ(rig.state.ParameterBuffer[256], 'G');
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "RUG V1.60 parameters successful upload into buffer");
}

TEST(RequestEngine, AnUploadForTheRampSoakEditorFillsItsBarAndSaysNothing) {
    UploadRig rig('B', true);
    for (int i = 0; i < 256; ++i) rig.Deliver(rig.OneWord(static_cast<uint8_t>(i), 1));
    // The upload, the program image and the settings share the bar.
    EXPECT_EQ(rig.rampBar, 256 * 1000 / (256 + 256 + 25));
    EXPECT_EQ(rig.view.progress, 0);
    EXPECT_FALSE(rig.state.UploadActive);
    EXPECT_TRUE(rig.view.told.empty());
}

TEST(RequestEngine, ARampSoakReadEndsWithTheSettingsAndTrailerOrAfter560ModelGAnswers) {
    for (uint8_t model : {'B', 'G'}) {
        SCOPED_TRACE(model);
        EngineRig rig({{0x03, 0x474D, 1, RequestKind::RampRead}});
        int done = 0, bar = 0;
        rig.hooks.RampReadDone = [&] { ++done; };
        rig.hooks.RampProgress = [&](int p) { bar = p; };
        rig.state.ModelLetter[0] = model;
        rig.state.FirmwareVersion[0] = 0x0210;
        rig.state.RampReadActive = true;
        rig.state.RampReadRegister = model == 'G' ? 0x1200 : 0x474D;
        rig.view.progressVisible = true;
        rig.Start(CommMode::Ascii);
        // Model 'B': the program image, then its settings registers 0x4767-0x477F.
        const int answers = model == 'G' ? 560 : 256 + 25;
        std::vector<int> registers;
        for (int i = 0; i < answers; ++i) {
            const int high = model == 'B' && i >= 256 ? 0x10 : i;
            rig.Deliver(rig.OneWord(static_cast<uint8_t>(high), static_cast<uint8_t>(i + 1)));
            registers.push_back(rig.state.RampReadRegister);
            if (i == 0) {
                EXPECT_EQ(bar, model == 'G' ? 1 : 257 * 1000 / 537);
            }
            if (model == 'G' && i == 10) {
                EXPECT_EQ(rig.state.RampReadRegister, 0x1200 + 11);
            }
        }
        if (model == 'B') {
            EXPECT_EQ(registers[254], 0x474D);
            EXPECT_EQ(registers[255], 0x4767);
            EXPECT_EQ(registers[279], 0x477F);
            EXPECT_EQ(rig.state.RampRawBuffer[260], 0x10);
            EXPECT_EQ(rig.state.RampRawBuffer[261], static_cast<uint8_t>(257));
            EXPECT_EQ(rig.state.RampRawBuffer[260 + 2 * 24 + 1], static_cast<uint8_t>(281));
        }
        const auto& r = rig.state.RampRawBuffer;
        EXPECT_EQ(done, 1);
        EXPECT_EQ(bar, 1000);
        EXPECT_FALSE(rig.state.RampReadActive);
        if (model == 'G') {
            EXPECT_EQ(r[2 * 300], static_cast<uint8_t>(300));
            EXPECT_EQ(r[2 * 300 + 1], static_cast<uint8_t>(301));
            EXPECT_EQ(r[512 + 530], static_cast<uint8_t>(531));
            EXPECT_FALSE(rig.view.progressVisible);
        } else {
            EXPECT_EQ(r[200], 201);
            EXPECT_EQ(r[256], 'B');
            EXPECT_EQ(r[257], 0x02);
            EXPECT_EQ(r[258], 0x10);
            EXPECT_EQ(r[259], static_cast<uint8_t>('B' + 0x02 + 0x10));
        }
    }
}

TEST(RequestEngine, ARampSoakReadMissingAnIndexFailsAndLeavesTheTable) {
    EngineRig rig({{0x03, 0x474D, 1, RequestKind::RampRead}});
    int done = 0, ended = 0;
    rig.hooks.RampReadDone = [&] { ++done; };
    rig.hooks.RampTransferEnded = [&] { ++ended; };
    rig.state.ModelLetter[0] = 'C';
    rig.state.RampReadActive = true;
    rig.state.RampRawBuffer.fill(0x99);
    rig.Start(CommMode::Ascii);
    for (int i = 0; i < 256; ++i) rig.Deliver(rig.OneWord(static_cast<uint8_t>(i == 77 ? 78 : i), 1));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(rig.state.RampReadActive);
    EXPECT_EQ(rig.state.RampRawBuffer[78], 0x99);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgRampReadIncomplete);
}

TEST(RequestEngine, ARampSoakWriteEndsAfterItsLastEcho) {
    for (auto [model, steps] : {std::pair<uint8_t, int>{'C', 153}, std::pair<uint8_t, int>{'G', 563}}) {
        EngineRig rig({{0x06, 0x1200, 5, RequestKind::Write}});
        int ended = 0, bar = 0;
        rig.hooks.RampTransferEnded = [&] { ++ended; };
        rig.hooks.RampProgress = [&](int p) { bar = p; };
        rig.state.ModelLetter[0] = model;
        rig.state.RampWriteRequest = true;
        rig.Start(CommMode::Rtu);
        for (int i = 0; i < steps - 1; ++i) rig.Deliver(rig.Echo());
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(bar, (steps - 1) * 1000 / steps);
        rig.Deliver(rig.Echo());
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(rig.state.RampWriteRequest);
    }
}

TEST(RequestEngine, ARampSoakStepThatKeepsFailingEndsTheTransferAtTheFourthFailureInARow) {
    // A write whose echo never matches, a read whose answer is always
    // damaged, and a read that times out and then answers garbage in turns.
    enum class Fault { Altered, Checksum, TimeoutThenGarbage };
    for (Fault fault : {Fault::Altered, Fault::Checksum, Fault::TimeoutThenGarbage}) {
        SCOPED_TRACE(static_cast<int>(fault));
        const bool write = fault == Fault::Altered;
        EngineRig rig({{static_cast<uint8_t>(write ? 0x06 : 0x03), 0x4780, 5,
                        write ? RequestKind::Write : RequestKind::RampRead}});
        int ended = 0;
        rig.hooks.RampTransferEnded = [&] { ++ended; };
        rig.state.ModelLetter[0] = 'B';
        (write ? rig.state.RampWriteRequest : rig.state.RampReadActive) = true;
        rig.Start(CommMode::Rtu);
        const auto fail = [&](int n) {
            switch (fault) {
            case Fault::Altered: {
                auto echo = rig.Echo();
                echo[5] ^= 1;
                const uint16_t crc = Crc16Modbus(std::span<const uint8_t>(echo.data(), 6));
                echo[6] = static_cast<uint8_t>(crc & 0xFF);
                echo[7] = static_cast<uint8_t>(crc >> 8);
                rig.Deliver(echo);
                break;
            }
            case Fault::Checksum: {
                auto answer = rig.OneWord(0, 1);
                answer.back() ^= 0xFF;
                rig.Deliver(answer);
                break;
            }
            case Fault::TimeoutThenGarbage:
                if (n % 2 == 0) {
                    rig.TimeOut();
                } else {
                    rig.Deliver({0x55, 0x55, 0x55});
                    rig.TimeOut();
                    rig.TimeOut();
                }
                break;
            }
        };
        // A good exchange in between starts the count again.
        for (int n = 0; n < 3; ++n) fail(n);
        rig.Deliver(write ? rig.Echo() : rig.OneWord(0, 1));
        for (int n = 0; n < 3; ++n) fail(n);
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(write ? rig.state.RampWriteRequest : rig.state.RampReadActive);
        fail(3);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(rig.state.RampWriteRequest || rig.state.RampReadActive);
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text, MsgRampStepFailed);
        EXPECT_TRUE(rig.state.SlotRunning[0]);
    }
}
