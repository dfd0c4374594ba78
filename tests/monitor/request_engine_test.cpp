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
// Three bytes that form no frame; the tests deliver them as stray or garbage input.
std::vector<uint8_t> Garbage() { return {'?', 0x00, 0x7F}; }
}  // namespace

// In RTU with two slots, the first request is held on the gap timer (over 19 ms here) rather than
// sent. The engine counts as busy, but no request is marked outstanding.
TEST(RequestEngine, RtuWithTwoSlotsWaitsForTheGapOnATimer) {
    EngineRig rig;
    rig.Start(CommMode::Rtu, 2);
    // Nothing goes out and nothing waits on the thread: the gap timer runs.
    EXPECT_TRUE(rig.line.sent.empty());
    EXPECT_TRUE(rig.gap.running);
    EXPECT_GT(rig.gap.startedUs, 19'000);
    EXPECT_TRUE(rig.engine.Busy());
    EXPECT_FALSE(rig.state.RequestOutstanding);
    // Bytes that come meanwhile belong to no request, and the line must be
    // quiet for 3.5 characters after them (3.6 ms at 9600), no more.
    rig.clock.AdvanceUs(rig.gap.startedUs);
    rig.Stray(Garbage());
    // Bytes that arrive with no request out are not counted, and they are taken off the input.
    EXPECT_EQ(rig.state.MonitorRxCount, 0);
    EXPECT_TRUE(rig.line.input.empty());
    rig.engine.GapElapsed();
    EXPECT_TRUE(rig.line.sent.empty());
    EXPECT_TRUE(rig.gap.running);
    // Stray bytes restart the gap at its RTU length. 3.5 characters of 10 bits at 9600 baud is 3.5
    // × 10 / 9600 s ≈ 3646 µs.
    EXPECT_LE(rig.gap.startedUs, 3646);

    // Once the gap passes quietly, the frame goes out, the reply timer is armed for 10 ticks and
    // the request counts as outstanding.
    rig.Settle();
    ASSERT_EQ(rig.line.sent.size(), 1u);
    EXPECT_TRUE(rig.state.RequestOutstanding);
    EXPECT_TRUE(rig.line.armed);
    EXPECT_EQ(rig.line.armedTicks, 10);

    // The next request waits again; a port closed meanwhile drops it.
    rig.Stray(rig.Frame({1, 0x03, 4, 0, 1, 0, 2}));
    EXPECT_EQ(rig.line.sent.size(), 1u);
    EXPECT_TRUE(rig.gap.running);
    // Closing the port stops the gap timer, so a GapElapsed that still arrives afterwards sends
    // nothing.
    rig.engine.CloseComPort();
    EXPECT_FALSE(rig.gap.running);
    EXPECT_FALSE(rig.engine.Busy());
    rig.engine.GapElapsed();
    EXPECT_EQ(rig.line.sent.size(), 1u);

    // A frame whose slot is stopped while it waits does not go; the next
    // request is asked for instead.
    EngineRig stopped;
    // Slot 0 is stopped while its frame waits for the gap. When the gap elapses, the engine asks
    // the scheduler again, which is the second send. The one frame that goes out is for station 2,
    // which is the first byte of an RTU frame.
    stopped.Start(CommMode::Rtu, 2);
    stopped.state.SlotRunning[0] = false;
    stopped.state.RunningCount = 1;
    stopped.state.PolledSlot = 1;
    stopped.engine.GapElapsed();
    EXPECT_EQ(stopped.scheduler.sends, 2);
    ASSERT_EQ(stopped.line.sent.size(), 1u);
    EXPECT_EQ(stopped.line.sent[0][0], 2);
}

// With one RTU slot, or in ASCII with three slots, the request goes out at once and the gap timer
// stays off.
TEST(RequestEngine, OneRtuSlotOrAsciiSendsAtOnce) {
    for (auto [mode, slots] : {std::pair{CommMode::Rtu, 1}, std::pair{CommMode::Ascii, 3}}) {
        EngineRig rig;
        rig.Start(mode, slots);
        EXPECT_EQ(rig.line.sent.size(), 1u);
        EXPECT_FALSE(rig.gap.running);
    }
}

// Close2Click while a request is out only sets CloseDeferred. The window closes when that request
// ends by reply or by time-out, and the ending itself is not processed: no advance, no resend, no
// error count. With nothing out, the window closes at once.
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

namespace {
// Ways an exchange fails without a sound answer from the controller asked.
enum class Bad { Silence, GarbageThenSilence, Checksum, OtherStation, MoreWords, OtherFunction };

// Each call makes one failed exchange of the chosen kind against the outstanding two-word read.
void FailOnce(EngineRig& Rig, Bad How) {
    switch (How) {
    case Bad::Silence: Rig.TimeOut(); break;
    // Garbage alone ends nothing; the time-out after it ends the exchange.
    case Bad::GarbageThenSilence:
        Rig.Deliver(Garbage());
        Rig.TimeOut();
        break;
    case Bad::Checksum: {
        auto reply = Rig.Frame({1, 0x03, 4, 0, 1, 0, 2});
        reply[10] = '0';  // the data's last digit, the LRC unchanged
        Rig.Deliver(reply);
        break;
    }
    // A sound frame, but from station 7 rather than the station asked.
    case Bad::OtherStation: Rig.Deliver(Rig.Frame({7, 0x03, 4, 0, 1, 0, 2})); break;
    // A late answer to an earlier request that asked for more.
    case Bad::MoreWords: Rig.Deliver(Rig.Frame({1, 0x03, 8, 0, 1, 0, 2, 0, 3, 0, 4})); break;
    // A write echo arriving for a read.
    case Bad::OtherFunction: Rig.Deliver(Rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x05})); break;
    }
}
}  // namespace

// For each of the six starting points the kinds rotate, so every kind appears in every position of
// a run. A good answer in the middle resets NoAnswerRun from 3 to 0, and it is the only advance.
// The fourth failure of the second run drops slot 0.
TEST(RequestEngine, TheFourthFailedExchangeInARowOfAnyKindStopsTheSlot) {
    const Bad kinds[] = {Bad::Silence,      Bad::GarbageThenSilence, Bad::Checksum,
                         Bad::OtherStation, Bad::MoreWords,          Bad::OtherFunction};
    for (int first = 0; first < 6; ++first) {
        SCOPED_TRACE(first);
        EngineRig rig;
        rig.Start(CommMode::Ascii, 2);
        // Three failures, then a good answer: the run starts again.
        for (int k = 0; k < 3; ++k) FailOnce(rig, kinds[(first + k) % 6]);
        EXPECT_EQ(rig.state.NoAnswerRun[0], 3);
        rig.Deliver(rig.Frame({1, 0x03, 4, 0, 1, 0, 2}));
        EXPECT_EQ(rig.state.NoAnswerRun[0], 0);
        for (int k = 0; k < 3; ++k) FailOnce(rig, kinds[(first + k + 3) % 6]);
        EXPECT_TRUE(rig.scheduler.dropped.empty());
        // Always the same request until then.
        EXPECT_EQ(rig.scheduler.advances, 1);
        FailOnce(rig, kinds[(first + 6) % 6]);
        EXPECT_EQ(rig.scheduler.dropped, std::vector<int>{0});
        EXPECT_EQ(rig.state.NoAnswerRun[0], 0);
        // ErrorCount keeps every failure regardless of the good answer, 3 + 3 + 1 = 7, while the
        // drop resets NoAnswerRun.
        EXPECT_EQ(rig.state.ErrorCount[0], 7u);
        // The other slot goes on, the line stays open.
        EXPECT_EQ(rig.state.RunningCount, 1);
        EXPECT_TRUE(rig.line.open);
    }
}

// Three time-outs keep the same request going: one first send plus three resends makes four, and
// DownloadActive survives them.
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

    // The fourth time-out drops slot 0 and advances once, and ErrorCount holds all four.
    rig.TimeOut();
    EXPECT_EQ(rig.scheduler.dropped, std::vector<int>{0});
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(rig.state.NoAnswerRun[0], 0);
    EXPECT_EQ(rig.state.ErrorCount[0], 4u);
    // The write to a device that went away ends, and the user is told.
    EXPECT_FALSE(rig.state.DownloadActive);
    EXPECT_FALSE(rig.view.progressVisible);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "DEVICE 1 does not answer and was disconnected: the transfer was stopped.");
    // No slot runs: the scheduler closes the port.
    EXPECT_FALSE(rig.line.open);
}

// A controller that answers, but refuses the same step four times in a row, loses that request and
// the transfer it belongs to, while keeping its slot. Each case names the request and sets up its
// transfer. It then checks the state after and the message naming the step, counted from 1:
// download step 12 is 'step 13 of 99', and ramp/soak step 1 is 'step 2 of 153'.
TEST(RequestEngine, TheFourthRefusalInARowGivesUpTheRequestWithItsTransferAndNamesTheStep) {
    // These are Modbus exceptions: function 0x03 with code 2 and function 0x06 with code 3. The
    // messages show them as illegal address and illegal data.
    const auto refusedRead = [](EngineRig& r) { r.Deliver(r.Frame({1, 0x83, 2})); };
    const auto refusedWrite = [](EngineRig& r) { r.Deliver(r.Frame({1, 0x86, 3})); };
    // In the ASCII echo, the value's last hex digit is at index 12. The LRC of the first thirteen
    // characters is rewritten at indices 13 and 14, so only the value disagrees.
    const auto alteredEcho = [](EngineRig& r) {
        // The value's last digit changed, the LRC made to hold.
        auto echo = r.Echo();
        echo[12] = echo[12] == '0' ? '1' : '0';
        const std::string lrc = ByteToHex(AsciiLrc(std::string(echo.begin(), echo.begin() + 13)));
        echo[13] = lrc[0];
        echo[14] = lrc[1];
        r.Deliver(echo);
    };
    struct Case {
        const char* what;
        ScriptStep request;
        std::function<void(MonitorState&)> before;
        std::function<void(EngineRig&)> refuse;
        std::function<bool(const MonitorState&)> after;
        const char* told;
    } cases[] = {
        {"an upload, a menu read waiting behind it", {0x03, 0x474C, 1, RequestKind::Upload},
         [](MonitorState& s) {
             // The menu read waiting behind the upload is kept, so only the upload ends.
             s.UploadActive = s.MenuReadAllRequest = true;
         },
         refusedRead, [](const MonitorState& s) { return !s.UploadActive && s.MenuReadAllRequest && s.RefreshPage; },
         "The parameter upload stopped at step 1 of 256 (register 0x474C): the controller answered \" Read error : "
         "illegal address  !!!\". The buffer was left as it was."},
        {"a download step", {0x06, 0x4704, 5, RequestKind::Write},
         [](MonitorState& s) {
             s.DownloadActive = s.WritePending = true;
             s.DownloadStep = 12;
         },
         refusedWrite, [](const MonitorState& s) { return !s.DownloadActive && !s.WritePending && s.RefreshPage; },
         "Writing the parameters stopped at step 13 of 99 (register 0x4704): the controller answered \"Write error : "
         "illegal data     !!!\". What was written before stays written: the controller holds part of the buffer."},
        {"a ramp/soak write step", {0x06, 0x4768, 5, RequestKind::Write},
         [](MonitorState& s) {
             s.RampWriteRequest = s.WritePending = true;
             s.RampWriteStep = 1;
         },
         alteredEcho, [](const MonitorState& s) { return !s.RampWriteRequest && !s.WritePending; },
         "Writing the ramp/soak programs stopped at step 2 of 153 (register 0x4768): the controller answered \"Writing "
         "data compare fail !!!\". What was written before stays written: the controller holds part of the programs."},
        {"a menu item's selection", {0x06, 0x112A, 0x2000 | 205, RequestKind::MenuSelect},
         [](MonitorState& s) {
             s.MenuReadAllRequest = true;
             s.MenuItemNumber = 205;
         },
         alteredEcho, [](const MonitorState& s) { return !s.MenuReadAllRequest && !s.MenuSelectDone; },
         "Reading all menu items stopped at menu item P205 (register 0x112A): the controller answered \"Writing data "
         "compare fail !!!\". The items before it were read into the table."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig({c.request});
        int rampEnded = 0, menuEnded = 0;
        rig.hooks.RampTransferEnded = [&] { ++rampEnded; };
        rig.hooks.MenuTransferEnded = [&](bool) { ++menuEnded; };
        MonitorState& s = rig.state;
        s.ModelLetter[0] = 'B';
        s.WriteRegister = c.request.Register;
        s.WriteValue = c.request.Data;
        c.before(s);
        rig.view.progressVisible = true;
        rig.Start(CommMode::Ascii);
        // RefreshPage is cleared after the start, so only the refusal can set it.
        s.RefreshPage = false;
        // Three refusals in a row tell nothing and advance nothing.
        for (int k = 0; k < 3; ++k) {
            c.refuse(rig);
            // A refused write is dropped, and planned again by its transfer.
            if (c.request.Kind == RequestKind::Write) s.WritePending = true;
        }
        EXPECT_TRUE(rig.view.told.empty());
        EXPECT_EQ(rig.scheduler.advances, 0);
        // The fourth refusal ends the transfer, yet it neither advances nor drops the slot.
        c.refuse(rig);
        EXPECT_TRUE(c.after(s));
        EXPECT_EQ(rig.scheduler.advances, 0);
        // The controller answers: it is not taken for gone.
        EXPECT_TRUE(rig.scheduler.dropped.empty());
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text, c.told);
        // Only the ramp/soak and menu cases call their end hooks, and only the upload and the
        // download hide the progress bar.
        EXPECT_EQ(rampEnded, c.request.Register == 0x4768 ? 1 : 0);
        EXPECT_EQ(menuEnded, c.request.Register == 0x112A ? 1 : 0);
        EXPECT_EQ(rig.view.progressVisible, c.request.Register != 0x474C && c.request.Register != 0x4704);
        // errorShown counts the four failures, and both the slot's LED and the error colour turn
        // red.
        EXPECT_EQ(rig.view.errorShown[0], 4u);
        EXPECT_EQ(rig.view.runLed[0], ColourRed);
        EXPECT_EQ(rig.view.errColour, ColourRed);
        // A good exchange turns the slot's LED green again.
        std::vector<uint8_t> answer{1, 0x03, static_cast<uint8_t>(2 * c.request.Data)};
        answer.resize(3 + answer[2]);
        rig.Deliver(c.request.Function == 0x03 ? rig.Frame(answer) : rig.Echo());
        EXPECT_EQ(rig.view.runLed[0], ColourGreen);
    }
}

// A failed open reports its error text through Shown(), and a refused open tells MsgComPortInUse.
// The open that succeeds counts once and keeps the line's reply timer handle. It leaves the timer
// unarmed until a request goes out.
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

// One RTU write to 0x4701 with value 5 gets each reply in turn. In every row the engine asks for
// exactly one more request afterwards, which makes sends equal 2.
TEST(RequestEngine, WriteEchoes) {
    enum class Reply { Echo, Altered, Refused };
    // An unlock's echo sets Unlocked and keeps WritePending, so the write it unlocks still goes.
    // An altered or refused write gives code 84 and clears its flags. A ramp/soak step's echo
    // moves RampWriteStep to 1 without a page refresh. An echo to a poll gives code 82.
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
             // A model 'C' password write whose echo differs is taken with code 0 and leads to
             // reidentifying the selected slot.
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
        // Value 4 in place of 5, with a valid checksum.
        case Reply::Altered: rig.Deliver(rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x04})); break;
        // A Modbus exception to function 0x06 with code 2.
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
        // The queued write replaces WriteRegister while the first frame, to 0x4701, is still out.
        rig.state.WriteRegister = 0x4723;
        rig.state.WriteValue = 0;
        rig.Deliver(reply == Reply::Echo ? rig.Echo() : rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x04}));
        EXPECT_TRUE(rig.state.WritePending);
        EXPECT_EQ(rig.state.WriteRegister, 0x4723);
    }
}

// With BroadcastActive, the write goes to address 0. The ASCII frame carries address 00, function
// 06, register 4701, value 0005 and its LRC. A broadcast gets a 5-tick wait, and its time-out
// completes the step. A normal write waits 50 ticks for its echo. Either way, the download
// advances once, counts no error and asks for one more request.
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

// An identify answered with function 0x77 or 0xE7 and one byte marks the slot as model 'A' with no
// error. It then applies the layout and advances.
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
    // The identify answer carries at least the three words asked.
    for (auto [bytes, code] : {std::pair<uint8_t, int>{4, 80}, {6, 0}, {8, 0}}) {
        EngineRig rig({{0x67, 0x0012, 3}}, 0);
        rig.Start(CommMode::Ascii);
        // A byte count of 4 is short of three words, so it gives code 80 and no model is decoded.
        // Counts of 6 and 8 are accepted.
        std::vector<uint8_t> body{1, 0x67, bytes, 0, 2, 0, 1};
        body.resize(3 + bytes);
        rig.Deliver(rig.Frame(body));
        EXPECT_EQ(rig.state.CommErrorCode, code);
        EXPECT_EQ(rig.scheduler.modelIds, code == 0 ? 1 : 0);
    }
    // Past identification the same reply is a refused read.
    EngineRig rig;
    rig.Start(CommMode::Ascii);
    rig.Deliver(rig.Frame({1, 0xE7, 1}));
    EXPECT_EQ(rig.state.CommErrorCode, 82);
    EXPECT_EQ(rig.view.errMessage, " Read error : illegal function !!!");
    EXPECT_EQ(rig.state.ModelLetter[0], ModelUnknown);
}

// The answer 00 FD 01 2C splits into the big-endian words 253 and 300 in RxWords, and the
// live-value decoder runs once.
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
    // A read whose byte count disagrees with its length is a bad frame; so
    // is one with other words than asked (a late answer to another request).
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{1, 0x03, 6, 0x00, 0x01},
                                            std::vector<uint8_t>{1, 0x03, 4, 0x01, 0xFF, 0x00, 0x05},
                                            std::vector<uint8_t>{1, 0x03, 8, 0, 1, 0, 2, 0, 3, 0, 4}}) {
        // Each of these fails with code 80 and MsgRcvFormatError: a count of 6 with only two data
        // bytes, a count of 4, and a count of 8. None of them advances or decodes.
        rig.Deliver(rig.Frame(bad));
        EXPECT_EQ(rig.state.CommErrorCode, 80);
        EXPECT_EQ(rig.view.errMessage, MsgRcvFormatError);
    }
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(live, 1);
    // A slot started afresh while the request was out: its answer is for a
    // stage no longer asked for, and is not decoded.
    rig.state.PollStage = 15;
    rig.Deliver(rig.Frame({1, 0x03, 6, 0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rig.scheduler.advances, 1);
    EXPECT_EQ(rig.state.CommErrorCode, 0);
}

// EndTransfers runs while the last answer of each transfer is out. That answer then arrives sound,
// but it touches no buffer, index or hook and tells nothing. The 0xEE fill and the state copy
// taken just before would show any write.
TEST(RequestEngine, AnAnswerForATransferThatEndedWhileItWasOutIsStoredNowhere) {
    struct Case {
        const char* what;
        ScriptStep request;
        std::function<void(MonitorState&)> start;
    } cases[] = {
        // Each one answer short of its end.
        {"upload", {0x03, 0x474C, 1, RequestKind::Upload},
         [](MonitorState& s) {
             s.UploadActive = true;
             s.UploadIndex = 255;
         }},
        {"ramp/soak read", {0x03, 0x477F, 1, RequestKind::RampRead},
         [](MonitorState& s) {
             s.RampReadActive = true;
             s.RampReadIndex = 280;
         }},
        {"menu level read", {0x03, 0x112B, 1, RequestKind::MenuLevel},
         [](MonitorState& s) { s.MenuLoadRequest = s.MenuSelectDone = s.MenuStepSent = true; }},
        {"menu item selection", {0x06, 0x112A, 0x2065, RequestKind::MenuSelect},
         [](MonitorState& s) { s.MenuLoadRequest = s.MenuStepSent = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig({c.request});
        int called = 0;
        rig.hooks.RampReadDone = [&] { ++called; };
        rig.hooks.MenuLevelLoaded = [&](int) { ++called; };
        rig.state.ModelLetter[0] = 'B';
        rig.state.ParameterBuffer.fill(0xEE);
        c.start(rig.state);
        rig.Start(CommMode::Ascii);
        rig.engine.EndTransfers({});
        const MonitorState before = rig.state;
        rig.Deliver(c.request.Function == 0x06 ? rig.Echo() : rig.OneWord(0x12, 0x34));
        EXPECT_EQ(called, 0);
        EXPECT_TRUE(rig.view.told.empty());
        EXPECT_EQ(rig.state.ParameterBuffer, before.ParameterBuffer);
        EXPECT_EQ(rig.state.RampRawBuffer, before.RampRawBuffer);
        EXPECT_EQ(rig.state.UploadIndex, before.UploadIndex);
        EXPECT_EQ(rig.state.RampReadIndex, before.RampReadIndex);
        EXPECT_FALSE(rig.state.MenuSelectDone || rig.state.MenuLevelDone);
        // A sound answer all the same.
        EXPECT_EQ(rig.state.CommErrorCode, 0);
        EXPECT_EQ(rig.state.ErrorCount[0], 0u);
    }
}

namespace {
// The answers of a parameter upload, each a read of one register.
struct UploadRig : EngineRig {
    // Starts a one-register upload for the given model at firmware 0x0160. ForRampSoak sets
    // RampReadRequest, which sends progress to the ramp/soak bar hook instead of the main bar.
    UploadRig(uint8_t Model, bool ForRampSoak) : EngineRig({{0x03, 0x474C, 1, RequestKind::Upload}}) {
        state.ModelLetter[0] = Model;
        state.FirmwareVersion[0] = 0x0160;
        state.UploadActive = true;
        state.RampReadRequest = ForRampSoak;
        view.progressVisible = true;
        hooks.RampProgress = [this](int p) { rampBar = p; };
        Start(CommMode::Rtu);
    }
    // The last value the ramp/soak bar hook received; it stays -1 until the hook is called.
    int rampBar = -1;
};
}  // namespace

// Each answer's high byte is the buffer index and its low byte is the value, so index 255 - i gets
// i × 7. At the midpoint, 128 answers of 256, the bar reads 500 of 1000.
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
    // A trailer follows the 256 values: the model letter, then firmware bytes 0x01 and 0x60, then
    // their byte sum ('B' + 0x01 + 0x60, mod 256).
    EXPECT_EQ(b[256], 'B');
    EXPECT_EQ(b[257], 0x01);
    EXPECT_EQ(b[258], 0x60);
    EXPECT_EQ(b[259], static_cast<uint8_t>('B' + 0x01 + 0x60));
    EXPECT_FALSE(rig.state.UploadActive);
    EXPECT_FALSE(rig.view.progressVisible);
    // A fresh upload leaves Save off, but enables Save As, Download and Write All. The message and
    // BufferVersionText show firmware 0x0160 as V1.60.
    EXPECT_FALSE(rig.view.Enabled(MonitorMenu::SAVE1));
    for (MonitorMenu m : {MonitorMenu::SAVEAS1, MonitorMenu::DOWNLOAD1, MonitorMenu::WRITEALL})
        EXPECT_TRUE(rig.view.Enabled(m));
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "RUB V1.60 parameters successful upload into buffer");
    EXPECT_EQ(rig.view.told[0].Caption, "Upload Done");
    EXPECT_EQ(rig.state.BufferVersionText, "RUB V1.60");
}

// Model 'G' stores each answer as a word at 2k, low byte first. Answer k brings high byte k and
// low byte k + 100, so buffer[2k] is k + 100.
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
    // UploadRegister after each answer is the next register to read. It is 0x1002 after the first
    // answer and 0x103C after the 59th. It jumps to 0x1100 after the 60th and reaches 0x112F after
    // the 107th.
    EXPECT_EQ(registers[0], 0x1002);
    EXPECT_EQ(registers[58], 0x103C);
    EXPECT_EQ(registers[59], 0x1100);
    EXPECT_EQ(registers[106], 0x112F);
    EXPECT_EQ(rig.state.ParameterBuffer[256], 'G');
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, "RUG V1.60 parameters successful upload into buffer");
}

// Three reads share one bar of 1000: 256 upload answers, a 256-word program image and 25 settings.
// So the upload alone reaches 256 × 1000 / 537 = 476, the main bar stays at 0 and nothing is told.
TEST(RequestEngine, AnUploadForTheRampSoakEditorFillsItsBarAndSaysNothing) {
    UploadRig rig('B', true);
    for (int i = 0; i < 256; ++i) rig.Deliver(rig.OneWord(static_cast<uint8_t>(i), 1));
    // The upload, the program image and the settings share the bar.
    EXPECT_EQ(rig.rampBar, 256 * 1000 / (256 + 256 + 25));
    EXPECT_EQ(rig.view.progress, 0);
    EXPECT_FALSE(rig.state.UploadActive);
    EXPECT_TRUE(rig.view.told.empty());
}

// Model 'B' reads 256 image answers and then 25 settings registers, while model 'G' reads 562
// answers. The 'B' bar starts after the upload's 256 of 537, so its first answer gives 257 × 1000
// / 537 = 478. The 'G' bar counts on its own, so its first answer gives 1 × 1000 / 562 = 1.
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
        // Model 'B': the program image, then its settings registers 0x4767-0x477F;
        // model 'G': its programs, then its start pattern and step.
        const int answers = model == 'G' ? 562 : 256 + 25;
        std::vector<int> registers;
        for (int i = 0; i < answers; ++i) {
            // Image answers carry their index in the high byte, while every settings answer
            // carries 0x10 there.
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
        if (model == 'G') {
            // After the 559th answer the next read is still 0x142F. After the 560th it is 0x4767,
            // and after the 561st it is 0x4760.
            EXPECT_EQ(registers[558], 0x142F);
            EXPECT_EQ(registers[559], 0x4767);
            EXPECT_EQ(registers[560], 0x4760);
            // The answers with i = 560 and i = 561 give the start pattern and the start step, each
            // as high byte then low.
            EXPECT_EQ(rig.state.Mirror.RampStartPattern, (560 & 0xFF) << 8 | (561 & 0xFF));
            EXPECT_EQ(rig.state.Mirror.RampStartStep, (561 & 0xFF) << 8 | (562 & 0xFF));
        }
        if (model == 'B') {
            EXPECT_EQ(registers[254], 0x474D);
            EXPECT_EQ(registers[255], 0x4767);
            EXPECT_EQ(registers[279], 0x477F);
            // 'B' settings are stored from index 260 onward, high byte then low. The first, answer
            // 256, puts 0x10 and 257 & 0xFF = 1 there. The 25th ends at 260 + 2 × 24 + 1 with 281
            // & 0xFF.
            EXPECT_EQ(rig.state.RampRawBuffer[260], 0x10);
            EXPECT_EQ(rig.state.RampRawBuffer[261], static_cast<uint8_t>(257));
            EXPECT_EQ(rig.state.RampRawBuffer[260 + 2 * 24 + 1], static_cast<uint8_t>(281));
        }
        const auto& r = rig.state.RampRawBuffer;
        EXPECT_EQ(done, 1);
        EXPECT_EQ(bar, 1000);
        EXPECT_FALSE(rig.state.RampReadActive);
        if (model == 'G') {
            // 'G' program words are stored high byte first at 2i.
            EXPECT_EQ(r[2 * 300], static_cast<uint8_t>(300));
            EXPECT_EQ(r[2 * 300 + 1], static_cast<uint8_t>(301));
            EXPECT_EQ(r[512 + 530], static_cast<uint8_t>(531));
            EXPECT_FALSE(rig.view.progressVisible);
        } else {
            // 'B' image index 200 holds answer 200's low byte, 201. Indices 256-259 hold the
            // trailer for firmware 0x0210.
            EXPECT_EQ(r[200], 201);
            EXPECT_EQ(r[256], 'B');
            EXPECT_EQ(r[257], 0x02);
            EXPECT_EQ(r[258], 0x10);
            EXPECT_EQ(r[259], static_cast<uint8_t>('B' + 0x02 + 0x10));
        }
    }
}

// Model 'C' reads the 256-index image twice. Here index 77 is replaced by 78 both times, so after
// the 512th answer one index is still missing and the read fails. There is no done hook, the end
// hook runs once, and MsgRampReadIncomplete is told.
TEST(RequestEngine, ARampSoakReadMissingAnIndexFailsAndLeavesTheTable) {
    EngineRig rig({{0x03, 0x474D, 1, RequestKind::RampRead}});
    int done = 0, ended = 0;
    rig.hooks.RampReadDone = [&] { ++done; };
    rig.hooks.RampTransferEnded = [&] { ++ended; };
    rig.state.ModelLetter[0] = 'C';
    rig.state.RampReadActive = true;
    rig.state.RampRawBuffer.fill(0x99);
    rig.Start(CommMode::Ascii);
    // Index 78 comes twice and 77 never, twice round the image.
    for (int i = 0; i < 511; ++i) rig.Deliver(rig.OneWord(static_cast<uint8_t>(i % 256 == 77 ? 78 : i % 256), 1));
    EXPECT_EQ(ended, 0);
    rig.Deliver(rig.OneWord(78, 1));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(rig.state.RampReadActive);
    // Index 78 did arrive, yet the table keeps its 0x99 fill there, so a failed read stores
    // nothing in RampRawBuffer.
    EXPECT_EQ(rig.state.RampRawBuffer[78], 0x99);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgRampReadIncomplete);
}

// A ramp/soak write takes 153 steps for model 'C' and 563 for 'G'. One echo before the last, the
// bar reads (steps - 1) × 1000 / steps, which is 993 or 998. The last echo ends the transfer.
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

// Each fault runs three times, then a good exchange resets the run, then three more faults leave
// the transfer going. The fourth fault in that second run ends it.
TEST(RequestEngine, ARampSoakStepThatKeepsFailingEndsTheTransferAtTheFourthFailureInARow) {
    // A write whose echo never matches, a read whose answer is always
    // damaged, and a read that times out and then answers garbage in turns.
    enum class Fault { Altered, Checksum, TimeoutThenGarbage };
    for (Fault fault : {Fault::Altered, Fault::Checksum, Fault::TimeoutThenGarbage}) {
        SCOPED_TRACE(static_cast<int>(fault));
        const bool write = fault == Fault::Altered;
        EngineRig rig({{static_cast<uint8_t>(write ? 0x06 : 0x03), 0x4780, static_cast<uint16_t>(write ? 5 : 1),
                        write ? RequestKind::Write : RequestKind::RampRead}});
        int ended = 0;
        rig.hooks.RampTransferEnded = [&] { ++ended; };
        rig.state.ModelLetter[0] = 'B';
        (write ? rig.state.RampWriteRequest : rig.state.RampReadActive) = true;
        rig.Start(CommMode::Rtu);
        const auto fail = [&](int n) {
            switch (fault) {
            case Fault::Altered: {
                // Flips the low bit of the RTU echo's value byte and recomputes the CRC over the
                // first six bytes, stored low byte first, so only the value differs.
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
                // Spoils the last CRC byte.
                answer.back() ^= 0xFF;
                rig.Deliver(answer);
                break;
            }
            case Fault::TimeoutThenGarbage:
                if (n % 2 == 0) {
                    rig.TimeOut();
                } else {
                    // On odd turns, a burst of garbage comes before two time-outs.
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
        // A step the controller does not take ends the transfer; a controller
        // that gives no sound answer is treated as gone. Either way the step
        // is named.
        EXPECT_EQ(rig.view.told[0].Text,
                  write ? "Writing the ramp/soak programs stopped at step 2 of 153 (register 0x4780): the controller "
                          "answered \"Writing data compare fail !!!\". What was written before stays written: the "
                          "controller holds part of the programs."
                        : "DEVICE 1 does not answer and was disconnected: Reading the ramp/soak programs stopped at "
                          "step 258 of 537 (register 0x4780). The editor's programs were left as they were.");
        // A write's fault is a refusal from a controller that still answers, so its slot keeps
        // running. A read that gets no sound answer stops the slot. The read's step 258 follows
        // the 256 upload steps and the one good answer, which was step 257.
        EXPECT_EQ(rig.state.SlotRunning[0], write);
    }
}
