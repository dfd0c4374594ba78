// The poll scheduler and the device slots on a fake line: model detection,
// slots starting and stopping, the selection, the menu transfer steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/monitor/slots_driver.h"


// Slots 1, 0 and 3 are started in that order, and only the first start takes the selection, so
// slot 1 stays selected with three running. Stopping the selected slot then passes the selection
// to the next running slot in cyclic slot order. Stopping 1 gives 3, stopping 3 wraps round to 0,
// and stopping 0, the last one, leaves NoSlot.
TEST(DeviceSlots, TheSelectionMovesOnInCyclicOrderWhenTheSelectedSlotStops) {
    SlotsDriver rig;
    rig.Slots().RunBt0Click(1);
    EXPECT_EQ(rig.state.SelectedSlot, 1);
    EXPECT_TRUE(rig.view.highlighted[1]);
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(3);
    EXPECT_EQ(rig.state.RunningCount, 3);
    EXPECT_EQ(rig.state.SelectedSlot, 1);

    // Each row stops one slot and names the selection expected afterwards. The rows must run in
    // this order, since each one depends on the slots the rows before it left running.
    struct Step {
        int stop;
        uint16_t selected;
    } steps[] = {{1, 3}, {3, 0}, {0, NoSlot}};
    for (const Step& step : steps) {
        rig.Slots().RunBt0Click(step.stop);
        EXPECT_EQ(rig.state.SelectedSlot, step.selected);
        EXPECT_FALSE(rig.view.connected[step.stop]);
        EXPECT_FALSE(rig.view.highlighted[step.stop]);
        // With NoSlot there is no row whose highlight can be checked, so the check is skipped.
        if (step.selected != NoSlot) {
            EXPECT_TRUE(rig.view.highlighted[step.selected]);
        }
    }
    // Once no slot runs, the FILE1 menu entry and the trend timer are both off again; the first
    // start had switched them on.
    EXPECT_EQ(rig.state.RunningCount, 0);
    EXPECT_FALSE(rig.view.Enabled(MonitorMenu::FILE1));
    EXPECT_FALSE(rig.view.trendTimer);
}

// In every check here the station is the slot index plus one: slot 0 goes to station 1 and slot 2
// to station 3.
TEST(DeviceSlots, TheFirstSlotStartsPollingAndASecondJoinsItsRound) {
    SlotsDriver rig;
    rig.Slots().RunBt0Click(0);
    EXPECT_TRUE(rig.line.open);
    EXPECT_TRUE(rig.view.connected[0]);
    EXPECT_TRUE(rig.view.Enabled(MonitorMenu::FILE1));
    EXPECT_TRUE(rig.view.trendTimer);
    // The first start opens the line and sends at once, so exactly one frame is out. It is
    // function 0x67 at 0x0012 for three words, the request a new slot gets before it is polled,
    // and ExecCount[0] counts it.
    ASSERT_EQ(rig.line.sent.size(), 1u);
    EXPECT_EQ(rig.Last(), (Sent{1, 0x67, 0x0012, 3}));
    EXPECT_EQ(rig.state.ExecCount[0], 1u);

    // Started while a request is out: nothing goes at once.
    rig.Slots().RunBt0Click(2);
    EXPECT_EQ(rig.line.sent.size(), 1u);
    // SlotNeedsIdent holds slot 2's identify request back until the round robin reaches that slot.
    EXPECT_TRUE(rig.state.SlotNeedsIdent[2]);

    // Identify(1) answers slot 0's outstanding request. The slot becomes model 'B', and its first
    // poll goes out at once: function 0x03 at 0x4717 for four words.
    rig.Identify(1);
    EXPECT_EQ(rig.state.ModelLetter[0], 'B');
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x4717, 4}));
    rig.Answer();
    // The round robin reaches the new slot: it is identified first.
    EXPECT_EQ(rig.Last(), (Sent{3, 0x67, 0x0012, 3}));
    // Once slot 2 is identified as 'G', the turns alternate one request each: station 1, then
    // station 3.
    rig.Identify(6);
    EXPECT_EQ(rig.state.ModelLetter[2], 'G');
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x4717, 4}));
    rig.Answer();
    EXPECT_EQ(rig.Last(), (Sent{3, 0x03, 0x4717, 4}));
}

// Slot 0 is started, stopped and started again while its first identify request is still out. The
// restart sends nothing, so a single request stays on the line. The answer to that request then
// serves the restarted slot, and exactly one poll follows it.
TEST(DeviceSlots, ARestartWhileARequestIsOutKeepsOneRequestInFlight) {
    SlotsDriver rig;
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(0);
    EXPECT_EQ(rig.state.RunningCount, 0);
    rig.Slots().RunBt0Click(0);
    EXPECT_EQ(rig.line.sent.size(), 1u);
    rig.Answer({2, 1, 0x0160});
    ASSERT_EQ(rig.line.sent.size(), 2u);
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x4724, 2}));
}

TEST(DeviceSlots, ASlotStoppedWhileItsRequestIsOutIsNeverAskedAgain) {
    // Its request ends by the time-out, or by an answer naming a model the
    // monitor does not know.
    for (bool unknownModel : {false, true}) {
        SCOPED_TRACE(unknownModel);
        SlotsDriver rig;
        // Slot 1 starts first, so the frame out is its identify request to station 2. Slot 0,
        // started behind it, only waits, and stopping slot 1 moves the selection to slot 0.
        rig.Slots().RunBt0Click(1);
        rig.Slots().RunBt0Click(0);
        EXPECT_EQ(rig.Last(), (Sent{2, 0x67, 0x0012, 3}));
        rig.Slots().RunBt0Click(1);
        EXPECT_EQ(rig.state.RunningCount, 1);
        EXPECT_EQ(rig.state.SelectedSlot, 0);
        if (unknownModel)
            rig.Answer({2, 9, 0x0160});
        else
            rig.TimeOut();
        // The slot still running is identified and polled, and only it.
        rig.Identify(1);
        // Twenty answers in a row are each followed by a request to station 1. Station 2 is not
        // asked again, and nothing is told, not even the unknown model.
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(rig.Last().Station, 1);
            rig.Answer();
        }
        EXPECT_EQ(rig.state.RunningCount, 1);
        EXPECT_TRUE(rig.state.SlotRunning[0]);
        EXPECT_TRUE(rig.line.open);
        EXPECT_TRUE(rig.view.told.empty());
    }
}

// The open fails in two ways. With refuse the port is held, which is told as 'COM Port In Use
// !!!'. With failWith the open gives an error text, which goes through Shown() instead of told. In
// both cases the start is rolled back whole: the slot is not running, there is no selection, menu
// entry or trend timer, and nothing is sent.
TEST(DeviceSlots, ASlotThatCannotOpenTheLineGoesBack) {
    for (bool held : {false, true}) {
        SlotsDriver rig;
        if (held)
            rig.line.refuse = true;
        else
            rig.line.failWith = "ie_Open - device already open";
        rig.Slots().RunBt0Click(0);
        EXPECT_FALSE(rig.state.SlotRunning[0]);
        EXPECT_EQ(rig.state.RunningCount, 0);
        EXPECT_EQ(rig.state.SelectedSlot, NoSlot);
        EXPECT_FALSE(rig.view.connected[0]);
        EXPECT_FALSE(rig.view.Enabled(MonitorMenu::FILE1));
        EXPECT_FALSE(rig.view.trendTimer);
        EXPECT_TRUE(rig.line.sent.empty());
        if (held) {
            ASSERT_EQ(rig.view.told.size(), 1u);
            EXPECT_EQ(rig.view.told[0].Text, "COM Port In Use !!!");
        } else {
            EXPECT_EQ(SlotsDriver::Shown(), std::vector<std::string>{"ie_Open - device already open"});
        }
    }
}

TEST(DeviceSlots, ChangingTheSelectedControllerEndsItsTransfers) {
    SlotsDriver rig;
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(1);
    // Moving the selection from slot 0 to slot 1 ends all three transfer flags and marks the new
    // selection for identification again. It also tells MsgTransferDeviceChanged once.
    rig.state.UploadActive = rig.state.WritePending = rig.state.ServiceMode = true;
    rig.Slots().Adr0LbClick(1);
    EXPECT_EQ(rig.state.SelectedSlot, 1);
    EXPECT_TRUE(rig.state.ReidentifySelected);
    EXPECT_FALSE(rig.state.UploadActive || rig.state.WritePending || rig.state.ServiceMode);
    ASSERT_EQ(rig.view.told.size(), 1u);
    EXPECT_EQ(rig.view.told[0].Text, MsgTransferDeviceChanged);

    // A new address for the selected slot 1 is taken from addressInput. It puts the slot back to
    // identification, ends a ramp/soak write and adds one message, so told[1] is the message it
    // adds.
    rig.state.RampWriteRequest = true;
    rig.view.addressInput[1] = 9;
    rig.Slots().ComAddr0Change(1);
    EXPECT_EQ(rig.state.SlotAddress[1], 9);
    EXPECT_TRUE(rig.state.SlotNeedsIdent[1]);
    EXPECT_FALSE(rig.state.RampWriteRequest);

    // Stopping the selected slot ends a menu read-all. The third message names the slot as DEVICE
    // 2, the slot index plus one.
    rig.state.MenuReadAllRequest = true;
    rig.Slots().RunBt0Click(1);
    EXPECT_FALSE(rig.state.MenuReadAllRequest);
    ASSERT_EQ(rig.view.told.size(), 3u);
    EXPECT_EQ(rig.view.told[2].Text, "DEVICE 2 was disconnected: the transfer was stopped.");
}

// Mirror holds the page read for one slot, and pageRead marks that page complete for the current
// selection. Each of the three changes below must set Mirror.Slot back to NoSlot.
TEST(DeviceSlots, NothingOfTheSelectedControllersPageOutlivesItsSelection) {
    SlotsDriver rig;
    int layouts = 0;
    rig.hooks.ApplyModelLayout = [&] { ++layouts; };
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(1);
    const auto pageRead = [&] {
        rig.state.Mirror.Slot = rig.state.SelectedSlot;
        rig.state.Mirror.Complete = true;
    };
    pageRead();
    rig.Slots().Adr0LbClick(1);
    EXPECT_EQ(rig.state.Mirror.Slot, NoSlot);
    // ApplyModelLayout has run once in all so far, counting the two starts and the selection
    // change.
    EXPECT_EQ(layouts, 1);
    // Another controller behind the selected slot.
    pageRead();
    rig.view.addressInput[1] = 9;
    rig.Slots().ComAddr0Change(1);
    EXPECT_EQ(rig.state.Mirror.Slot, NoSlot);
    // The selected slot stops and none is left: the page shows no controller.
    pageRead();
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(1);
    EXPECT_EQ(rig.state.SelectedSlot, NoSlot);
    EXPECT_EQ(rig.state.Mirror.Slot, NoSlot);
    // Over the address change and both stops there is one more layout call, two in total.
    EXPECT_EQ(layouts, 2);
}

TEST(DeviceSlots, AControllerThatComesToASlotTakesNothingOfTheOneBefore) {
    SlotsDriver rig;
    MonitorState& s = rig.state;
    rig.Slots().RunBt0Click(0);
    rig.Slots().RunBt0Click(1);
    // What the controllers at slot 1 left: a model G's options and output
    // word, a model C's output types and security, live values.
    auto leave = [&] {
        s.OptionWord[1] = 0x0710;
        s.ModelGOptions[1] = 0x12345;
        s.Out1Type[1] = 1;
        s.SecurityState[1] = 2;
        s.SlotPV[1] = 250;
        s.EditAllowed[1] = 1;
        s.ComWriteState[1] = 1;
        s.EventMode[1] = {1, 2, 3};
        s.OptionWord[0] = 0x0010;
    };
    // Slot 1 must be back at its starting values. Every field is zero except EditAllowed, which
    // resets to 255. Slot 0's OptionWord is kept, so the reset works slot by slot.
    auto forgotten = [&] {
        EXPECT_EQ(s.OptionWord[1], 0);
        EXPECT_EQ(s.ModelGOptions[1], 0u);
        EXPECT_EQ(s.Out1Type[1], 0);
        EXPECT_EQ(s.SecurityState[1], 0);
        EXPECT_EQ(s.SlotPV[1], 0);
        EXPECT_EQ(s.EditAllowed[1], 255);
        EXPECT_EQ(s.ComWriteState[1], 0);
        EXPECT_EQ(s.EventMode[1], (std::array<uint16_t, 3>{}));
        // The other slot's controller keeps its own.
        EXPECT_EQ(s.OptionWord[0], 0x0010);
    };
    // Another address typed for the running slot.
    leave();
    rig.view.addressInput[1] = 9;
    rig.Slots().ComAddr0Change(1);
    forgotten();
    // Stopped, then started again on whatever is at its address now.
    leave();
    // Stopping and restarting slot 1 clears its fields just as a new address does.
    rig.Slots().RunBt0Click(1);
    rig.Slots().RunBt0Click(1);
    forgotten();
}

// DecodeDeviceInfo runs directly on state set by hand, without the line. Slot 2 is the one running
// slot, both selected and polled, and the row's model and answer words are placed in RxWords.
TEST(PollScheduler, DecodesTheModelAndTheDeviceInformation) {
    // Each row gives the model, the answer words, and the expected DecimalPoint, UPLOAD1 and
    // RampSoakprogram1 states. For 'C' the first word holds the security state from bit 3 up and
    // the keys in the low three bits, so 8 << 3 | 5 is state 8 with keys 5. Only the last row,
    // with state 1, leaves upload off, and only the other two 'C' rows turn the ramp/soak entry
    // on.
    struct Case {
        uint8_t model;
        std::vector<uint32_t> words;
        uint16_t decimals;
        bool upload, rampSoak;
    } cases[] = {
        {'A', {0x04, 3}, 1, true, false},
        {'A', {0x00, 2}, 255, true, false},
        {'B', {0, 0}, 255, true, false},
        {'B', {2, 0}, 0, true, false},
        {'G', {0, 2}, 2, true, false},
        {'C', {8 << 3 | 5}, 1, true, true},
        {'C', {4 << 3}, 1, true, true},
        {'C', {1 << 3 | 2}, 1, false, false},
    };
    for (const Case& c : cases) {
        SlotsDriver rig;
        rig.state.RunningCount = 1;
        rig.state.SlotRunning[2] = true;
        rig.state.SelectedSlot = rig.state.PolledSlot = 2;
        rig.state.ModelLetter[2] = c.model;
        std::copy(c.words.begin(), c.words.end(), rig.state.RxWords.begin());
        rig.engine.Scheduler.DecodeDeviceInfo();
        EXPECT_EQ(rig.state.DecimalPoint[2], c.decimals) << c.model << c.words[0];
        EXPECT_EQ(rig.view.Enabled(MonitorMenu::UPLOAD1), c.upload);
        EXPECT_EQ(rig.view.Enabled(MonitorMenu::RampSoakprogram1), c.rampSoak);
        if (c.model == 'A') {
            // For 'A', any nonzero first word sets OutputMode to 1: 0x04 gives 1 and 0x00 gives 0.
            EXPECT_EQ(rig.state.OutputMode[2], c.words[0] ? 1 : 0);
        }
        if (c.model == 'C') {
            EXPECT_EQ(rig.state.SecurityState[2], static_cast<int>(c.words[0] >> 3));
            EXPECT_EQ(rig.state.SecurityKeys[2], static_cast<int>(c.words[0] & 7));
        }
    }
    SlotsDriver rig;
    int layouts = 0;
    rig.hooks.ApplyModelLayout = [&] { ++layouts; };
    rig.state.SelectedSlot = rig.state.PolledSlot = 1;
    // DecodeModelId runs over three answers. The words 2 then 6 give 'G', 2 then 2 give 'C', and a
    // first word of 1 gives 0xFF. The layout hook runs for all three answers, the unknown one
    // included.
    for (auto [w0, w1, letter] : {std::tuple{2u, 6u, 'G'}, std::tuple{2u, 2u, 'C'}, std::tuple{1u, 0u, '\xFF'}}) {
        rig.state.RxWords[0] = w0;
        rig.state.RxWords[1] = w1;
        rig.engine.Scheduler.DecodeModelId();
        EXPECT_EQ(rig.state.ModelLetter[1], static_cast<uint8_t>(letter));
    }
    EXPECT_EQ(layouts, 3);
}

// For both answers, slot 0 alone is dropped. The selection it held passes to slot 1, the message
// names it DEVICE 1, and slot 1's identify request goes to station 2 next.
TEST(PollScheduler, ASlotOfUnknownModelIsDroppedAndTheOthersGoOn) {
    for (uint16_t w0 : {2, 1}) {
        SlotsDriver rig;
        rig.Slots().RunBt0Click(0);
        rig.Slots().RunBt0Click(1);
        // Model 'D' has no stages; a first word other than 2 is no model at all.
        rig.Answer({w0, 3, 0});
        EXPECT_FALSE(rig.state.SlotRunning[0]);
        EXPECT_EQ(rig.state.SelectedSlot, 1);
        ASSERT_EQ(rig.view.told.size(), 1u);
        EXPECT_EQ(rig.view.told[0].Text, "DEVICE 1: unknown controller model, the device was disconnected.");
        EXPECT_EQ(rig.Last(), (Sent{2, 0x67, 0x0012, 3}));
    }
}

// Station 2's identify request is answered with the words 2 and 1, and station 1 always answers.
// Every other frame is a read to station 2. It is answered with a Modbus exception to function
// 0x03 with code 2: every time in one pass, and only for register 0x4717 in the other. sinceStop
// counts station 1's answers after slot 1 has stopped.
TEST(PollScheduler, ARefusedReadIsNotAskedAgainAndAControllerRefusingAWholeRoundIsStopped) {
    // Slot 0 answers; slot 1's controller refuses every read, or only the
    // read of one register.
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "every read" : "one register");
        SlotsDriver rig;
        rig.Slots().RunBt0Click(0);
        // Slot 0 is identified before slot 1 starts, so slot 0 is already being polled.
        rig.Identify(1);
        rig.Slots().RunBt0Click(1);
        std::vector<Sent> toStation2;
        int sinceStop = 0;
        for (int k = 0; k < 80; ++k) {
            const Sent last = rig.Last();
            if (last.Station == 2 && last.Function == 0x67) {
                rig.Answer({2, 1, 0x0160});
                continue;
            }
            if (last.Station == 1) {
                rig.Answer();
                if (!rig.state.SlotRunning[1]) ++sinceStop;
                continue;
            }
            // Each refusal is counted and shown; the same read never goes
            // twice in a row, so slot 0 keeps its turn.
            toStation2.push_back(last);
            if (all || last.Register == 0x4717)
                rig.Deliver(rig.Frame({2, 0x83, 2}));
            else
                rig.Answer();
            EXPECT_NE(rig.Last(), last);
        }
        EXPECT_TRUE(rig.view.told.empty());
        EXPECT_TRUE(rig.state.SlotRunning[0]);
        if (!all) {
            // A controller that refuses one register stays, and is asked it
            // once a round.
            EXPECT_TRUE(rig.state.SlotRunning[1]);
            EXPECT_TRUE(rig.view.stopWhy[1].empty());
            continue;
        }
        // The round it refused whole ends with it stopped, its row saying
        // why; slot 0 goes on alone.
        EXPECT_FALSE(rig.state.SlotRunning[1]);
        EXPECT_EQ(rig.view.stopWhy[1], " Read error : illegal address  !!!");
        EXPECT_FALSE(rig.view.connected[1]);
        // More than thirty station 1 answers after the stop show that slot 0 keeps taking its
        // turns alone.
        EXPECT_GT(sinceStop, 30);
        // It was stopped at the first read it had refused before: one round
        // (stages 1-10 but the program's: nine reads) and one more.
        ASSERT_FALSE(toStation2.empty());
        // Ten reads in all reached station 2, and the last of them appears twice among them.
        EXPECT_EQ(std::count(toStation2.begin(), toStation2.end(), toStation2.back()), 2);
        EXPECT_EQ(toStation2.size(), 10u);
    }
}

// The load is asked for while a poll is out. The poll's answer is handled first, and only then
// does the selection write go: function 0x06 at 0x112A with 0x2000 | 105 = 0x2069.
TEST(PollScheduler, AMenuItemLoadsInThreeStepsAndATimedOutStepGoesAgain) {
    SlotsDriver rig;
    std::vector<int> loaded;
    rig.hooks.MenuLevelLoaded = [&](int v) { loaded.push_back(v); };
    rig.hooks.MenuHideLoaded = [&](int v) { loaded.push_back(10 + v); };
    rig.Slots().RunBt0Click(0);
    rig.Identify(6);
    // Asked for while a poll is out: the poll's answer stays a poll answer.
    rig.state.MenuLoadRequest = true;
    rig.state.MenuItemNumber = 105;
    rig.Answer();
    EXPECT_EQ(rig.Last(), (Sent{1, 0x06, 0x112A, 0x2069}));
    rig.Echo();
    // After the echo, the level is read at 0x112B. A time-out sends the same read again rather
    // than moving to a new step.
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x112B, 1}));
    rig.TimeOut();
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x112B, 1}));
    // The level answer is 2, and the read of 0x112A then gives 1. The hooks record 2 and 10 + 1 =
    // 11, and the load request is cleared.
    rig.Answer({0x0002});
    EXPECT_EQ(rig.Last(), (Sent{1, 0x03, 0x112A, 1}));
    rig.Answer({0x0001});
    EXPECT_EQ(loaded, (std::vector<int>{2, 11}));
    EXPECT_FALSE(rig.state.MenuLoadRequest);
    // Polling again.
    EXPECT_EQ(rig.Last().Function, 0x03);
    EXPECT_NE(rig.Last().Register, 0x112A);
}

// Read-all asks for 93 items in three groups: 101-126, 201-235 and 301-332, that is 26 + 35 + 32.
// Each item takes a select write, its echo, a level answer (i % 3 here) and a hide answer (i % 2).
TEST(PollScheduler, ReadAllAndWriteAllWalkTheNinetyThreeItems) {
    SlotsDriver rig;
    std::vector<int> rows, progress;
    std::vector<bool> ended;
    rig.hooks.ShowMenuRow = [&](int i) { rows.push_back(i); };
    rig.hooks.MenuProgress = [&](int p) { progress.push_back(p); };
    rig.hooks.MenuTransferEnded = [&](bool readAll) { ended.push_back(readAll); };
    rig.Slots().RunBt0Click(0);
    rig.Identify(6);
    rig.state.MenuReadAllRequest = true;
    rig.state.MenuReadIndex = 0;
    rig.state.MenuItemNumber = 101;
    rig.Answer();
    std::vector<int> numbers;
    for (int i = 0; i < 93; ++i) {
        const Sent select = rig.Last();
        ASSERT_EQ(select.Register, 0x112A);
        // The low thirteen bits of the select data carry the item number.
        numbers.push_back(select.Data & 0x1FFF);
        rig.Echo();
        rig.Answer({static_cast<uint16_t>(i % 3)});
        rig.Answer({static_cast<uint16_t>(i % 2)});
    }
    std::vector<int> expected;
    for (int n = 101; n <= 126; ++n) expected.push_back(n);
    for (int n = 201; n <= 235; ++n) expected.push_back(n);
    for (int n = 301; n <= 332; ++n) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(rows.size(), 93u);
    EXPECT_EQ(rows.back(), 92);
    // Table index 50 holds item 50's level, 50 % 3 = 2, and index 51 holds item 51's hide value,
    // 51 % 2 = 1.
    EXPECT_EQ(rig.state.MenuLevelTable[50], 50 % 3);
    EXPECT_EQ(rig.state.MenuHideTable[51], 1);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 103);
    // MenuTransferEnded is called once, with true for a read.
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_FALSE(rig.state.MenuReadAllRequest);

    // Write-all starts again at item 101, with table entry 0 set to level 2 and hide 1. Its select
    // write carries 0x1000 | 101, and the write to 0x112B that follows carries 0x2000 | 101.
    rig.state.MenuWriteAllRequest = true;
    rig.state.MenuWriteIndex = 0;
    rig.state.MenuItemNumber = 101;
    rig.state.MenuLevelTable[0] = 2;
    rig.state.MenuHideTable[0] = 1;
    rig.Answer();
    EXPECT_EQ(rig.Last(), (Sent{1, 0x06, 0x112A, 0x1000 | 101}));
    rig.Echo();
    EXPECT_EQ(rig.Last(), (Sent{1, 0x06, 0x112B, 0x2000 | 101}));
    rig.Echo();
    // Two echoes finish an item, and the next select write carries 102 in its low twelve bits.
    EXPECT_EQ(rig.Last().Data & 0x0FFF, 102);
    for (int i = 1; i < 93; ++i) {
        rig.Echo();
        rig.Echo();
    }
    // Write-all ends on the 93rd item's second echo. The end hook gets false, and MenuWriteIndex
    // stops at 93.
    EXPECT_EQ(ended, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.state.MenuWriteAllRequest);
    EXPECT_EQ(rig.state.MenuWriteIndex, 93);
}
