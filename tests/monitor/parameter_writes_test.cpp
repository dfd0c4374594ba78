// The parameter page's write handlers, the security key lists and the
// password dialog's logic, on the module state: what becomes the pending
// write, what is refused and what the user is told.
#include "monitor/parameter_writes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/message_strings.h"
#include "monitor/access_codes.h"
#include "monitor/adjust_page.h"
#include "monitor/edit_values.h"
#include "monitor/model_layouts.h"
#include "monitor/password_entry.h"
#include "monitor/scaled_value.h"
#include "tests/monitor/decoder_fixture.h"
#include "tests/monitor/engine_test_fixture.h"
#include "tests/monitor/fake_dialogs.h"

namespace {
struct WritesFixture : DecoderFixture, testing::Test {
    // Slot 1 selected, a controller of the model that takes writes, its
    // page read.
    void Select(uint8_t Model) {
        Start(Model, 1);
        s.EditAllowed[1] = 1;
        s.ComWriteState[1] = 1;
        s.RefreshPage = false;
        s.Mirror.Slot = 1;
        s.Mirror.Complete = true;
    }
    bool Pending(int Register, int Value) const {
        return s.WritePending && s.WriteRegister == Register && s.WriteValue == Value;
    }

    RecordingView view;
    ParameterWrites writes{s, view};
};
}  // namespace

TEST_F(WritesFixture, TheGateStopsEveryWriteButTheCommunicationSwitchAndSaysWhy) {
    Select(ModelB);
    s.EditAllowed[1] = 0;
    writes.CtrlSetCloseUp("RunStop", 1);
    EXPECT_FALSE(writes.RangeHiKeyPress("SV", "31.5", true));
    EXPECT_FALSE(s.WritePending);
    EXPECT_EQ(view.errMessage, MsgWrongModelFunction);
    // The user sees why, and the page shows the controller's values again.
    ASSERT_EQ(view.told.size(), 2u);
    for (const auto& told : view.told) EXPECT_EQ(told.Text, MsgComWriteOff);
    EXPECT_TRUE(s.RefreshPage);
    writes.CtrlSetCloseUp("ComWrite", 1);
    EXPECT_TRUE(Pending(0x4726, 1));
    s.EditAllowed[1] = 1;
    writes.CtrlSetCloseUp("RunStop", 1);
    EXPECT_TRUE(Pending(0x4723, 1));
    EXPECT_FALSE(s.UnlockPending);
    // A model 'C' polls no edit flag: its communication-write register says.
    Select(ModelC);
    s.EditAllowed[1] = 255;
    writes.RangeHiKeyPress("SV", "31.5", true);
    EXPECT_TRUE(Pending(0x4701, 315));
    s.WritePending = false;
    s.ComWriteState[1] = 0;
    writes.CtrlSetCloseUp("AT", 1);
    EXPECT_FALSE(s.WritePending);
    EXPECT_EQ(view.told.back().Text, MsgComWriteOff);
}

TEST_F(WritesFixture, NothingIsWrittenFromAPageNotYetReadAndTheUserIsTold) {
    FakeDialogs dialogs;
    for (uint16_t pageOf : {uint16_t{0}, uint16_t{1}}) {
        Select(ModelG);
        s.Mirror.Slot = pageOf;  // another slot's page, or this one's half read
        s.Mirror.Complete = pageOf == 0;
        s.Mirror.AlarmOptionBits = {0x01, 0, 0};
        view.told.clear();
        writes.CtrlSetCloseUp("RunStopX", 0);
        writes.RangeHiKeyPress("SV", "30.0", true);
        EXPECT_TRUE(writes.ALMX1SbyPLClick(0).Empty());
        writes.ClearBt1Click(true, dialogs);
        EXPECT_FALSE(s.WritePending) << pageOf;
        EXPECT_FALSE(s.UnlockPending) << pageOf;
        ASSERT_EQ(view.told.size(), 4u) << pageOf;
        for (const auto& told : view.told) EXPECT_EQ(told.Text, MsgPageNotRead);
    }
    // A model 'C''s decimal point is the window's own: it is taken at once.
    Select(ModelC);
    s.Mirror = {};
    writes.CtrlSetCloseUp("Pointer", 2);
    EXPECT_EQ(s.DecimalPoint[1], 2);
    // A locked model 'C' has no page: its set value goes as typed.
    s.SecurityState[1] = 2;
    writes.RangeHiKeyPress("SV", "31.5", true);
    EXPECT_TRUE(Pending(0x4701, 3150));
}

TEST_F(WritesFixture, NumbersThatCannotBeWrittenReadThePageAgain) {
    Select(ModelB);
    writes.RangeHiKeyPress("SV", "3x", true);
    EXPECT_FALSE(s.WritePending);
    EXPECT_TRUE(s.RefreshPage);
    EXPECT_TRUE(view.told.empty());
    s.RefreshPage = false;
    writes.RangeHiKeyPress("SV", "99999", true);
    EXPECT_FALSE(s.WritePending);
    EXPECT_TRUE(s.RefreshPage);
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_EQ(view.told[0].Text, "The value must be from -3276.8 to 3276.7: it was not taken.");
    // No register for the model: only the debug panel says so.
    Select(ModelA);
    writes.RangeHiKeyPress("Coeff", "1.5", true);
    EXPECT_FALSE(s.WritePending);
    EXPECT_FALSE(s.RefreshPage);
    EXPECT_EQ(view.errMessage, MsgWrongModelFunction);
    // Calibration goes after the unlock write; a second edit replaces the first.
    writes.RangeHiKeyPress("RTDOfs", "1.5", true);
    EXPECT_TRUE(Pending(0x4721, 15));
    EXPECT_TRUE(s.UnlockPending);
    writes.RangeHiKeyPress("Pb", "4.5", true);
    EXPECT_TRUE(Pending(0x4708, 45));
}

TEST_F(WritesFixture, AnUnchangedTextWritesTheValueKeptForIt) {
    Select(ModelB);
    s.DecimalPoint[1] = TenthsRounded;
    s.Mirror.Edits["SV"] = {255, SlotDecimals};
    s.Mirror.Edits["PDOffset"] = {4000, 1, true};
    // Enter on what the page shows: the value read, not the text's.
    EXPECT_TRUE(writes.RangeHiKeyPress("SV", "26", false));
    EXPECT_TRUE(Pending(0x4701, 255));
    EXPECT_TRUE(writes.RangeHiKeyPress("PDOffset", "4000.0", false));
    EXPECT_TRUE(Pending(0x4710, 4000));
    // Typed, the text is what is written.
    EXPECT_TRUE(writes.RangeHiKeyPress("SV", "26", true));
    EXPECT_TRUE(Pending(0x4701, 260));
    // The program has shown something else there since: nothing of it is
    // written, and the page is read again.
    s.WritePending = s.RefreshPage = false;
    EXPECT_FALSE(writes.RangeHiKeyPress("SV", "", false));
    EXPECT_FALSE(s.WritePending);
    EXPECT_TRUE(s.RefreshPage);
    // An edit the page keeps no value for is read from its text.
    EXPECT_TRUE(writes.RangeHiKeyPress("Pb", "4.5", false));
    EXPECT_TRUE(Pending(0x470C, 45));
    EXPECT_TRUE(view.told.empty());
}

TEST_F(WritesFixture, ModelCKeepsItsDecimalPointInTheWindow) {
    Select(ModelC);
    s.Mirror.Unit = 1;
    s.Mirror.Edits["SV"] = {350, SlotDecimals};
    s.Mirror.Edits["Pb"] = {476, 1};
    // The page's values in the new decimals at once, its own decimals kept.
    PanelChanges shown = writes.CtrlSetCloseUp("Pointer", 2);
    EXPECT_EQ(TextOf(shown, "SV"), "3.50");
    EXPECT_EQ(TextOf(shown, "Pb"), "<untouched>");
    // No point, in "C": tenths, shown rounded.
    shown = writes.CtrlSetCloseUp("Pointer", 0);
    EXPECT_EQ(s.DecimalPoint[1], TenthsRounded);
    EXPECT_EQ(TextOf(shown, "SV"), "35");
    shown = writes.CtrlSetCloseUp("Pointer", 2);
    EXPECT_EQ(s.DecimalPoint[1], 2);
    EXPECT_TRUE(s.RefreshPage);
    EXPECT_FALSE(s.WritePending);
    Select(ModelB);
    writes.CtrlSetCloseUp("Pointer", 2);
    EXPECT_TRUE(Pending(0x4725, 2));
    EXPECT_EQ(s.DecimalPoint[1], 1);
}

TEST_F(WritesFixture, BitPanelsToggleTheirBitFromWhatWasRead) {
    Select(ModelG);
    s.EditAllowed[1] = 0;  // bit panels pass the gate
    s.Mirror.AlarmOptionBits = {0x01, 0x08, 0x00};
    PanelChanges c = writes.ALMX1SbyPLClick(11);  // alarm 2 inverse, clear
    EXPECT_TRUE(Pending(0x1109, 0x0A));
    EXPECT_EQ(ColourOf(c, "ALMX2InvPL"), static_cast<long>(ColourPurple));
    c = writes.ALMX1SbyPLClick(0);  // alarm 1 standby, set
    EXPECT_TRUE(Pending(0x1108, 0x00));
    EXPECT_EQ(ColourOf(c, "ALMX1SbyPL"), static_cast<long>(ColourButtonFace));
    s.Mirror.ExecBits = 0x0C01;
    c = writes.Exec8PLClick(210);  // bit 10 set
    EXPECT_TRUE(Pending(0x4717, 0x0801));
    EXPECT_EQ(ColourOf(c, "Exec10PL"), static_cast<long>(ColourButtonFace));
    s.Mirror.OutputInverse = 0x0001;
    c = writes.Out1InvPLClick(1);
    EXPECT_TRUE(Pending(0x1103, 0x0003));
    EXPECT_EQ(ColourOf(c, "Out2InvPL"), static_cast<long>(ColourPurple));
    s.WritePending = false;
    for (int tag : {4, 33, -1}) EXPECT_TRUE(writes.ALMX1SbyPLClick(tag).Empty()) << tag;
    EXPECT_TRUE(writes.Exec8PLClick(7).Empty());
    EXPECT_FALSE(s.WritePending);
}

TEST_F(WritesFixture, RestoreAndClearAskFirstAndGoAfterTheUnlock) {
    FakeDialogs dialogs;
    struct Case {
        uint8_t model;
        bool gate, restore, ok;
        int reg;  // 0: nothing written
    } cases[] = {
        {ModelB, true, true, true, 0x474E},  {ModelB, true, false, true, 0x474F},
        {ModelA, true, true, true, 0x4724},  {ModelA, true, false, true, 0x4725},
        {ModelB, true, true, false, 0},      {ModelG, false, true, true, 0},
        {ModelC, false, false, true, 0x474F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.model)) + (c.restore ? " restore" : " clear"));
        Select(c.model);
        s.EditAllowed[1] = s.ComWriteState[1] = c.gate ? 1 : 0;
        s.UnlockPending = false;
        dialogs.ok = c.ok;
        dialogs.asked.clear();
        writes.ClearBt1Click(c.restore, dialogs);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0], c.restore ? MsgConfirmRestoreDefault : MsgConfirmClearFactory);
        EXPECT_EQ(s.WritePending, c.reg != 0);
        EXPECT_EQ(s.UnlockPending, c.reg != 0);
        if (c.reg) {
            EXPECT_TRUE(Pending(c.reg, UnlockValue));
        }
    }
}

TEST_F(WritesFixture, RestoreAndClearGoOnlyToTheControllerTheQuestionWasAbout) {
    FakeDialogs dialogs;
    // While the question is open, the selected slot is dropped and another
    // selected, or the same slot's page is started afresh.
    const std::function<void()> changes[] = {
        [&] { s.SelectedSlot = 2; },
        [&] { s.SelectedSlot = NoSlot; },
        [&] { s.Mirror.Complete = false; },
    };
    for (const auto& change : changes) {
        Select(ModelB);
        view.told.clear();
        dialogs.whileAsked = change;
        writes.ClearBt1Click(true, dialogs);
        EXPECT_FALSE(s.WritePending);
        EXPECT_FALSE(s.UnlockPending);
        ASSERT_EQ(view.told.size(), 1u);
        EXPECT_EQ(view.told[0].Text, MsgAskedDeviceChanged);
    }
}

TEST_F(WritesFixture, TheCountersStartAgainAndSayNoErrorWhenNoneIsLeft) {
    Select(ModelB);
    s.ExecCount = {5, 6, 7, 8};
    s.ErrorCount = {1, 0, 2, 0};
    writes.ClrBt0MouseDown(0);
    EXPECT_EQ(s.ExecCount[0], 0u);
    EXPECT_EQ(s.ErrorCount[0], 0u);
    EXPECT_EQ(view.execShown[0], 0u);
    EXPECT_TRUE(view.errMessage.empty());
    writes.ClrBt0MouseDown(2);
    EXPECT_EQ(s.ExecCount[1], 6u);
    EXPECT_EQ(view.errMessage, MsgNoError);
    EXPECT_EQ(view.errColour, ColourDarkGreen);
}

TEST_F(WritesFixture, NothingIsQueuedWhileATransferWritesTheController) {
    Select(ModelB);
    for (bool MonitorState::*flag : {&MonitorState::DownloadActive, &MonitorState::RampWriteRequest}) {
        s.DownloadActive = s.RampWriteRequest = false;
        s.*flag = true;
        s.WritePending = s.RefreshPage = false;
        s.WriteRegister = 0x4704;
        view.told.clear();
        writes.CtrlSetCloseUp("RunStop", 1);
        EXPECT_EQ(s.WriteRegister, 0x4704);
        EXPECT_FALSE(s.WritePending);
        EXPECT_TRUE(s.RefreshPage);
        ASSERT_EQ(view.told.size(), 1u);
        EXPECT_EQ(view.told[0].Text, MsgWriteDuringTransfer);
        EXPECT_TRUE(writes.Out1InvPLClick(0).Empty());
    }
}

TEST_F(WritesFixture, AKeyListHoldsTheUsersChoiceOnlyWhileItIsBeingChanged) {
    Select(ModelC);
    s.SecurityKeys[1] = 0b010;
    ShowSecurityState(s);
    writes.Pass3DropDown();
    // Held while the list is open: the controller's state does not override it.
    EXPECT_TRUE(ShowSecurityState(s).Last("Pass2", PanelAction::Index) == nullptr);
    // Closed on the same item: nothing to send, the hold goes.
    EXPECT_FALSE(writes.Pass1CloseUp(1, 1, false));
    EXPECT_FALSE(s.KeyChoiceHeld);
    EXPECT_FALSE(s.SecurityWrite);
    EXPECT_EQ(IndexOf(ShowSecurityState(s), "Pass2"), 1);
    // Another item: the dialog asks the key for that key's register.
    writes.Pass3DropDown();
    EXPECT_TRUE(writes.Pass1CloseUp(2, 1, false));
    EXPECT_EQ(s.PasswordRegister, 0x1070);
    EXPECT_EQ(s.KeyStateShown[2], 1);
    EXPECT_TRUE(s.KeyChoiceHeld);
    EXPECT_FALSE(s.WritePending);
}

TEST_F(WritesFixture, ThePasswordGoesWhereTheDialogWasOpenedForAndIsNotKept) {
    Select(ModelC);
    s.SecurityKeys[1] = 0b001;
    PasswordEntry entry(s, view);
    EXPECT_EQ(entry.Change("12G"), "");
    EXPECT_EQ(entry.Change("12A"), "12A");
    EXPECT_FALSE(PasswordEntry::OkOffered("12A"));
    EXPECT_TRUE(PasswordEntry::OkOffered("12AF"));
    s.KeyChoiceHeld = true;
    s.PasswordRegister = 0x106E;
    entry.Open();
    // A level check while the dialog is open names another register.
    s.PasswordRegister = 0x106B;
    EXPECT_TRUE(entry.Close("12AF").Empty());
    EXPECT_TRUE(Pending(0x106E, 0x12AF));
    EXPECT_TRUE(s.SecurityWrite);
    EXPECT_FALSE(s.KeyChoiceHeld);
    // Shown again (a key change, the level check), the dialog sends only what
    // is typed then: an empty close sends nothing and shows the device's keys.
    s.WritePending = s.SecurityWrite = false;
    s.KeyStateShown[0] = 0;
    entry.Open();
    const PanelChanges shown = entry.Close("");
    EXPECT_FALSE(s.WritePending);
    EXPECT_EQ(IndexOf(shown, "Pass1"), 1);
    entry.Open();
    entry.Close("12");
    EXPECT_FALSE(s.WritePending);
    // The selection or its station changed while the dialog was open: not sent.
    entry.Open();
    s.SelectedSlot = 0;
    s.SlotRunning[0] = true;
    entry.Close("1234");
    entry.Open();
    s.SlotAddress[0] = 7;
    entry.Close("1234");
    EXPECT_FALSE(s.WritePending);
    ASSERT_EQ(view.told.size(), 2u);
    EXPECT_EQ(view.told[1].Text, MsgPasswordDeviceChanged);
}

// A key list that was only dropped down once never makes a later write's
// failed echo count as done.
TEST(ParameterWriteEcho, AnOrdinaryWriteOfAModelCIsCheckedAfterTheKeyListsWereUsed) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "dialog cancelled" : "list closed unchanged");
        EngineRig rig({{0x06, 0x4701, 5, RequestKind::Write}});
        rig.state.ModelLetter[0] = ModelC;
        rig.state.ComWriteState[0] = 1;
        rig.state.DecimalPoint[0] = 1;
        ParameterWrites writes(rig.state, rig.view);
        PasswordEntry entry(rig.state, rig.view);
        rig.state.SelectedSlot = 0;
        writes.Pass3DropDown();
        if (cancelled) {
            ASSERT_TRUE(writes.Pass1CloseUp(0, 1, false));
            entry.Open();
            entry.Close("");
        } else {
            writes.Pass1CloseUp(0, 0, false);
        }
        writes.RangeHiKeyPress("SV", "0.5", true);
        ASSERT_TRUE(rig.state.WritePending);
        rig.state.RefreshPage = false;
        rig.Start(CommMode::Rtu);
        rig.Deliver(rig.Frame({1, 0x06, 0x47, 0x01, 0x00, 0x04}));
        EXPECT_EQ(rig.state.CommErrorCode, CommErrCompare);
        EXPECT_EQ(rig.view.errMessage, "Writing data compare fail !!!");
        EXPECT_FALSE(rig.state.WritePending);
        EXPECT_TRUE(rig.state.RefreshPage);
        EXPECT_FALSE(rig.state.ReidentifySelected);
    }
}

TEST(ParameterWriteEcho, APasswordIsNotKeptOnceTheModelCHasAnswered) {
    EngineRig rig({{0x06, 0x106E, 0x1234, RequestKind::Write}});
    rig.state.ModelLetter[0] = ModelC;
    rig.state.SlotRunning[0] = true;
    rig.state.SelectedSlot = 0;
    rig.state.PasswordRegister = 0x106E;
    PasswordEntry entry(rig.state, rig.view);
    entry.Open();
    entry.Close("1234");
    EXPECT_EQ(rig.state.WriteRegister, 0x106E);
    EXPECT_EQ(rig.state.WriteValue, 0x1234);
    rig.Start(CommMode::Ascii);
    rig.Deliver(rig.Frame({1, 0x86, 3}));
    EXPECT_EQ(rig.state.CommErrorCode, 0);
    EXPECT_FALSE(rig.state.SecurityWrite);
    EXPECT_EQ(rig.state.WriteValue, 0);
    EXPECT_TRUE(rig.state.ReidentifySelected);
}

TEST_F(WritesFixture, TheHiddenCodesComeFromTheirSettings) {
    Select(ModelB);
    setenv("TCCOMM_SERVICE_CODE", "K7", 1);
    setenv("TCCOMM_DEBUG_ON_CODE", "dbg", 1);
    EXPECT_FALSE(s.ServiceMode);
    PassEditEnter(s, "QXZ");
    EXPECT_FALSE(s.ServiceMode);
    PassEditEnter(s, "K7");
    EXPECT_TRUE(s.ServiceMode);
    EXPECT_EQ(ShownOf(PassEditEnter(s, "dbg"), "DebugPL"), 1);
    // The layouts know the same code: a model 'G' with it shows no extra panel.
    Select(ModelG);
    EXPECT_EQ(ShownOf(ApplyParameterVisibility(s, "K7"), "AddFuncPL"), 0);
    EXPECT_EQ(ShownOf(ApplyParameterVisibility(s, "QXZ"), "AddFuncPL"), 1);
    // Empty counts as unset.
    setenv("TCCOMM_SERVICE_CODE", "", 1);
    EXPECT_EQ(ServiceCode(), "QXZ");
    unsetenv("TCCOMM_SERVICE_CODE");
    unsetenv("TCCOMM_DEBUG_ON_CODE");
    EXPECT_EQ(DebugOnCode(), "trace up");
    EXPECT_EQ(DebugOffCode(), "trace low");
}
