// The live values: register words to each slot's values and to what its row
// and the front panel show.
#include "monitor/live_values.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "monitor/scaled_value.h"
#include "tests/monitor/decoder_fixture.h"

namespace {
// Fixture for the live-value decoder. Every test case calls Start first. Answer then feeds one
// stage's words to a slot and decodes them.
struct LiveValues : testing::Test, DecoderFixture {
    // Slot 0 runs a controller of the model and is selected.
    void Start(uint8_t Model) { DecoderFixture::Start(Model, 0); }
    // Another slot runs beside it.
    void AlsoRun(uint8_t Model, int Slot) {
        // Marks the slot as running, sets its model, and gives it one decimal. With that decimal,
        // the word 1 fed to slot 2 in the PV test shows as "0.1".
        s.SlotRunning[Slot] = true;
        s.ModelLetter[Slot] = Model;
        s.DecimalPoint[Slot] = 1;
    }
    // Words must be loaded before DecodeMonitorValues runs, because the decode reads them from the
    // state. The whole outcome is returned, so a test can check either its Changes or its
    // AskPassword.
    LiveOutcome Answer(int Stage, std::initializer_list<uint32_t> W, int Slot = 0) {
        Words(Stage, W, Slot);
        return DecodeMonitorValues(s);
    }
};
}  // namespace

// Decimals 0 to 3 put the point that many digits from the right and pad with zeros: 5 with 2
// decimals gives "0.05". Decimals 255 divide by ten and round half away from zero: 1235 gives
// "124" and 25 gives "3". A 16-bit word with its top bit set is negative: 0xFFF6 is -10, so with
// one decimal it gives "- 1.0". Decimals 4 and 254 give empty text. 0x1FFFF gives "- 1", so only
// its low 16 bits count.
TEST(FormatScaledValue, ByDecimalSelector) {
    const struct {
        uint32_t value;
        int decimals;
        const char* text;
    } cases[] = {
        {1234, 0, "1234"},   {1234, 1, "123.4"},   {1234, 2, "12.34"},  {1234, 3, "1.234"},
        {5, 2, "0.05"},      {5, 3, "0.005"},      {1234, 255, "123"},  {1235, 255, "124"},
        {25, 255, "3"},      {0xFFF6, 1, "- 1.0"}, {0xFFFF, 0, "- 1"},  {0x8000, 1, "- 3276.8"},
        {0xFFF1, 255, "- 2"}, {7, 4, ""},          {7, 254, ""},        {0x1FFFF, 0, "- 1"},
    };
    // The value and decimals are streamed into the failure message, so a failed row can be found
    // among the cases.
    for (const auto& c : cases) EXPECT_EQ(FormatScaledValue(c.value, c.decimals), c.text) << c.value << "/" << c.decimals;
}

// The wide form does not wrap at 16 bits. 40000 stays positive as "4000.0", and -327680 becomes "-
// 32768.0". Decimals 255 still divide by ten (70000 gives "7000"), zero keeps its decimals as
// "0.000", and 9 decimals give empty text.
TEST(FormatScaledValue, ANumberWiderThanAWordIsShownAsItIs) {
    const struct {
        int64_t value;
        int decimals;
        const char* text;
    } cases[] = {
        {40000, 1, "4000.0"},     {-327680, 1, "- 32768.0"}, {70000, 255, "7000"},
        {65536, 0, "65536"},      {123456789, 3, "123456.789"}, {-5, 2, "- 0.05"},
        {0, 3, "0.000"},          {1, 9, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatScaledNumber(c.value, c.decimals), c.text) << c.value << "/" << c.decimals;
}

// Several codes share a text. 0x8001 and 0x8002 are both waiting, 0x8004 and 0x8006 are both input
// errors, and 0x8013 reads like 0x8003. 0x8008 has no text.
TEST(LiveValuesTexts, SensorStatusAndModelAStatusLayout) {
    const struct {
        uint16_t status;
        const char* text;
    } sensors[] = {{0x8001, "Waiting..."}, {0x8002, "Waiting..."}, {0x8003, "No connect"}, {0x8004, "Input error"},
                   {0x8006, "Input error"}, {0x8005, "Over range"}, {0x8007, "Memory fail"}, {0x8008, ""},
                   {0x8013, "No connect"}};
    for (const auto& c : sensors) EXPECT_STREQ(SensorStatusText(c.status), c.text) << c.status;
    // Model 'A': bit 1 takes bit 4, bit 4 takes bit 5, bits 2 and 3 exchanged; bits 0, 5-7 stay.
    const struct {
        // Worked case: 0x3C has bits 2 to 5 set. Bit 1 gets old bit 4 (0x02), bit 4 gets old bit 5
        // (0x10), bit 5 stays (0x20), and bits 2 and 3 swap (0x0C). The sum is 0x3E. Old bit 1 is
        // dropped, so 0x02 becomes 0x00.
        uint8_t a, common;
    } layouts[] = {{0x10, 0x02}, {0x20, 0x30}, {0x04, 0x08}, {0x08, 0x04}, {0xC1, 0xC1}, {0x3C, 0x3E}, {0x02, 0x00}};
    for (const auto& c : layouts) EXPECT_EQ(CommonStatusLayout(c.a), c.common) << int(c.a);
}

// In stage 3 the first word is the PV and the second the SV, both shown with one decimal: 253
// gives "25.3" and 300 gives "30.0". The third word is stored as output 1's level unscaled, 450.
// The row uses font 10; the front panel uses font 26, right-aligned. The SV is shown and the
// program display hidden.
TEST_F(LiveValues, PvAndSvInTheSlotRowAndOnTheFrontPanel) {
    Start(ModelB);
    PanelChanges c = Answer(3, {253, 300, 450, 0}).Changes;
    EXPECT_EQ(TextOf(c, "PV0"), "25.3");
    EXPECT_EQ(ValueOf(c, "PV0", PanelAction::FontSize), 10);
    EXPECT_EQ(TextOf(c, "SV0"), "30.0");
    EXPECT_EQ(TextOf(c, "PVDisp"), "25.3");
    EXPECT_EQ(ValueOf(c, "PVDisp", PanelAction::FontSize), 26);
    EXPECT_EQ(ValueOf(c, "PVDisp", PanelAction::Align), static_cast<int>(PanelAlign::Right));
    EXPECT_EQ(TextOf(c, "SVDisp"), "30.0");
    EXPECT_EQ(ShownOf(c, "SV"), 1);
    EXPECT_EQ(ShownOf(c, "ProgDisp"), 0);
    EXPECT_EQ(s.Out1Level[0], 450);

    // A sensor state instead of a value: its text, smaller and centred.
    c = Answer(5, {0x8003, 300, 0, 0}).Changes;
    // A PV word at or above 0x8000 that names a sensor state is stored as the slot's sensor
    // status. Its text replaces the number, at font 8 in the row and font 14 on the front panel,
    // centred.
    EXPECT_EQ(s.SensorStatus[0], 0x8003);
    EXPECT_EQ(TextOf(c, "PV0"), "No connect");
    EXPECT_EQ(ValueOf(c, "PV0", PanelAction::FontSize), 8);
    EXPECT_EQ(TextOf(c, "PVDisp"), "No connect");
    EXPECT_EQ(ValueOf(c, "PVDisp", PanelAction::FontSize), 14);
    EXPECT_EQ(ValueOf(c, "PVDisp", PanelAction::Align), static_cast<int>(PanelAlign::Centre));

    // A running program shows its own state in place of the SV.
    s.ProgramFlag[0] = 1;
    // With the program flag set, stage 3 still updates the PV, but sets no text on either SV
    // field; the program stage fills them instead.
    c = Answer(3, {253, 300, 450, 0}).Changes;
    EXPECT_EQ(TextOf(c, "SV0"), "<untouched>");
    EXPECT_EQ(TextOf(c, "SVDisp"), "<untouched>");

    // Another slot's values never reach the front panel.
    AlsoRun(ModelB, 2);
    // Slot 2 gets its row updated, but the front panel PV stays untouched because slot 0 is still
    // the selected slot.
    c = Answer(3, {1, 2, 3, 4}, 2).Changes;
    EXPECT_EQ(TextOf(c, "PV2"), "0.1");
    EXPECT_EQ(TextOf(c, "PVDisp"), "<untouched>");
    // A slot that no longer runs is left alone.
    s.SlotRunning[2] = false;
    // Clearing the running flag makes the same words produce no changes at all.
    EXPECT_TRUE(Answer(3, {1, 2, 3, 4}, 2).Changes.Empty());
}

// In stage 6 for model 'A', the third word is output 1's level in tens, so 45 is stored as 450.
// The status 0x28 is 0x24 in the common layout, which shows "C" just as model 'B' does for 0x04.
// An unlit alarm is silver in the row but grey on the front panel.
TEST_F(LiveValues, StatusLedsRedrawOnlyWhenTheStatusChanges) {
    Start(ModelA);
    // Model 'A' stage 6: status byte, refresh word, output 1 level / 10; bit 5 is alarm 1.
    PanelChanges c = Answer(6, {0x28, 1, 45}).Changes;
    EXPECT_EQ(s.StatusByte[0], 0x28);
    EXPECT_EQ(s.Out1Level[0], 450);
    EXPECT_EQ(ColourOf(c, "ALM1LED0"), ColourRed);
    EXPECT_EQ(ColourOf(c, "ALM2LED0"), ColourSilver);
    EXPECT_EQ(TextOf(c, "DegLb0"), "C");
    EXPECT_EQ(ColourOf(c, "ALM1LED"), ColourRed);
    EXPECT_EQ(ColourOf(c, "ALM2LED"), ColourGrey);
    EXPECT_EQ(ColourOf(c, "DegC"), ColourYellow);
    EXPECT_EQ(ColourOf(c, "DegF"), ColourGrey);
    // The same status byte a second time sets no colour. The LEDs are redrawn only when the stored
    // byte changes.
    c = Answer(6, {0x28, 1, 45}).Changes;
    EXPECT_EQ(ColourOf(c, "ALM1LED0"), -1);

    Start(ModelB);
    // 255 differs from every status in the cases below, so the first case redraws. Each later case
    // also differs from the one before it.
    s.StatusByte[0] = 255;
    const struct {
        uint32_t status;
        const char* unit;
        uint32_t o1, o2, at;
    } cases[] = {{0x04, "C", ColourGrey, ColourGrey, ColourGrey},
                 {0x48, "F", ColourGreen, ColourGrey, ColourGrey},
                 {0xA0, "EU", ColourGrey, ColourGreen, ColourGreen}};
    // Each status picks the unit text and which lamps light: 0x48 gives "F" with output 1 green,
    // and 0xA0 gives "EU" with output 2 and auto-tune green.
    for (const auto& k : cases) {
        // The second word 0x01 keeps bit 0 of the refresh word set, so for model 'B' these answers
        // ask for no page refresh.
        c = Answer(4, {k.status, 0x01, 0x0160, 0, 0, 0, 0, 0}).Changes;
        EXPECT_EQ(TextOf(c, "DegLb0"), k.unit);
        EXPECT_EQ(ColourOf(c, "O1LED"), k.o1);
        EXPECT_EQ(ColourOf(c, "O2LED"), k.o2);
        EXPECT_EQ(ColourOf(c, "ATLED"), k.at);
    }
    // The last case, 0xA0, lit the auto-tune lamp and left the auto-tune state at 1.
    EXPECT_EQ(s.AutoTuneState[0], 1);
}

TEST_F(LiveValues, StatusStagesStoreTheValuesAndAskForThePage) {
    Start(ModelB);
    // Cleared first, so a true value afterwards can only come from the decode that follows.
    s.RefreshPage = false;
    // A model 'G' that was at this slot's address before left its millivolts.
    s.ColdJunctionMv[0] = 12;
    // Words in order: status, refresh word, firmware, program flag, program SV, unused, cold
    // junction and UV. Cold junction 253 shows as "25.3" and the UV shows as read. The leftover
    // millivolts do not show; "0.0" is shown instead.
    PanelChanges c = Answer(4, {0x04, 0x01, 0x0160, 1, 310, 0, 253, 1234}).Changes;
    EXPECT_EQ(s.FirmwareVersion[0], 0x0160);
    EXPECT_EQ(s.ProgramFlag[0], 1);
    EXPECT_EQ(s.ProgramSV[0], 310);
    EXPECT_EQ(TextOf(c, "UV"), "1234");
    EXPECT_EQ(TextOf(c, "ColdShow"), "25.3");
    EXPECT_EQ(TextOf(c, "ColdmVShow"), "0.0");
    EXPECT_FALSE(s.RefreshPage);
    // The refresh word's bit 0 clear: the parameters changed.
    Answer(4, {0x04, 0x00, 0x0160, 0, 0, 0, 0, 0});
    EXPECT_TRUE(s.RefreshPage);

    // Model 'G' looks at bit 7.
    Start(ModelG);
    s.RefreshPage = false;
    Answer(4, {0x04, 0x01, 0x0160, 0, 0, 0, 0, 0});
    EXPECT_TRUE(s.RefreshPage);
    s.RefreshPage = false;
    Answer(4, {0x04, 0x80, 0x0160, 0, 0, 0, 0, 0});
    EXPECT_FALSE(s.RefreshPage);
    // Stage 6: a change word that moves asks for the page.
    Answer(6, {5, 0, 0, 0, 9, 0x04, 0x80});
    EXPECT_TRUE(s.RefreshPage);
    EXPECT_EQ(s.ParamChangeWord[0], 9);
    EXPECT_EQ(s.ParamChangeWord2[0], 5);
    s.RefreshPage = false;
    Answer(6, {5, 0, 0, 0, 9, 0x04, 0x80});
    EXPECT_FALSE(s.RefreshPage);

    // Stage 2 of model 'G': edit and program bits, the menu items.
    c = Answer(2, {0x21, 0, 0, 2}).Changes;
    EXPECT_EQ(s.EditAllowed[0], 1);
    EXPECT_EQ(s.ProgramFlag[0], 1);
    EXPECT_EQ(s.OutputMode[0], 2);
    EXPECT_EQ(EnabledOf(c, "MenuLevelHide"), 1);
    EXPECT_EQ(EnabledOf(c, "RampSoakprogram1"), 1);
}

// Security state 8 is the unlocked state (see the security test below), so stage 2 is read in
// full. The first and sixth words are the two output types. Their pairs map to modes 1/0→1, 0/1→2,
// 1/1→3, 2/0→0, 2/1→2 and 3/2→0.
TEST_F(LiveValues, ModelCOutputTypesAndTheLockedController) {
    Start(ModelC);
    s.SecurityState[0] = 8;
    const struct {
        uint32_t out1, out2;
        uint16_t mode;
    } cases[] = {{1, 0, 1}, {0, 1, 2}, {1, 1, 3}, {2, 0, 0}, {2, 1, 2}, {3, 2, 0}};
    for (const auto& k : cases) {
        Answer(2, {k.out1, 0, 0, 0, 0, k.out2});
        EXPECT_EQ(s.OutputMode[0], k.mode) << k.out1 << "/" << k.out2;
    }
    // Locked: one word at stages 4 and 6, the status byte only.
    s.SecurityState[0] = 2;
    s.StatusByte[0] = 0;
    PanelChanges c = Answer(4, {0x44}).Changes;
    EXPECT_EQ(s.StatusByte[0], 0x44);
    EXPECT_EQ(TextOf(c, "UV"), "<untouched>");
    c = Answer(3, {253, 300}).Changes;
    EXPECT_EQ(ShownOf(c, "OUT10"), -1);
    EXPECT_EQ(TextOf(c, "PV0"), "25.3");
}

// Columns are the model, the two output types, mode, option and firmware, then whether each gauge
// and alarm is shown, then the gauge colours. Fuchsia marks a heating output and sky blue a
// cooling one; output 1's label is red with fuchsia and blue otherwise.
TEST_F(LiveValues, OutputsAndAlarmsByModel) {
    const struct {
        const char* what;
        uint8_t model;
        uint16_t out1Type, out2Type, mode, option, firmware;
        int gauge1, gauge2, alarm1, alarm2, alarm3;
        uint32_t gauge1Colour, gauge2Colour;
    } cases[] = {
        {"A", ModelA, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, ColourFuchsia, 0},
        {"A cooling", ModelA, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, ColourSkyBlue, 0},
        {"B one output", ModelB, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1, ColourSkyBlue, 0},
        {"B two outputs", ModelB, 0, 0, 2, 0, 0, 1, 1, 1, 1, 0, ColourFuchsia, ColourSkyBlue},
        {"C alarm out1", ModelC, 2, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, ColourSkyBlue},
        {"C heat/heat", ModelC, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, ColourFuchsia, ColourFuchsia},
        {"G no gauge 1", ModelG, 0, 0, 2, 0, 0, 0, 1, 1, 1, 0, 0, ColourSkyBlue},
        {"G alarm 3", ModelG, 0, 0, 4, 0x04, 0x0170, 1, 0, 1, 1, 1, ColourFuchsia, 0},
        {"G old firmware", ModelG, 0, 0, 5, 0x04, 0x0160, 1, 0, 1, 1, 0, ColourSkyBlue, 0},
        {"G single output", ModelG, 0, 0, 7, 0x04, 0x0170, 1, 0, 1, 1, 0, ColourSkyBlue, 0},
    };
    for (const auto& k : cases) {
        // A fresh state for each case, so no shown flag or stored value carries over from the
        // previous row.
        MonitorState state;
        state.ModelLetter[1] = k.model;
        state.Out1Type[1] = k.out1Type;
        state.Out2Type[1] = k.out2Type;
        state.OutputMode[1] = k.mode;
        state.OptionWord[1] = k.option;
        state.FirmwareVersion[1] = k.firmware;
        state.Out1Level[1] = 450;
        state.SelectedSlot = 1;
        const PanelChanges c = ShowOutputsAndAlarms(state, 1);
        EXPECT_EQ(ShownOf(c, "OUT11"), k.gauge1) << k.what;
        EXPECT_EQ(ShownOf(c, "O1Lb1"), k.gauge1) << k.what;
        EXPECT_EQ(ShownOf(c, "Out1Qty"), k.gauge1) << k.what;
        EXPECT_EQ(ShownOf(c, "OUT21"), k.gauge2) << k.what;
        EXPECT_EQ(ShownOf(c, "ALM1LED1"), k.alarm1) << k.what;
        EXPECT_EQ(ShownOf(c, "ALM2LB1"), k.alarm2) << k.what;
        EXPECT_EQ(ShownOf(c, "ALM3LED1"), k.alarm3) << k.what;
        // Colour and level are only checked when the gauge is shown. The level passes through
        // unchanged as 450.
        if (k.gauge1) {
            EXPECT_EQ(static_cast<uint32_t>(ValueOf(c, "OUT11", PanelAction::BarColour)), k.gauge1Colour) << k.what;
            EXPECT_EQ(ValueOf(c, "OUT11", PanelAction::Level), 450);
            EXPECT_EQ(static_cast<uint32_t>(ValueOf(c, "O1Lb1", PanelAction::TextColour)),
                      k.gauge1Colour == ColourFuchsia ? ColourRed : ColourBlue);
        }
        if (k.gauge2) {
            EXPECT_EQ(static_cast<uint32_t>(ValueOf(c, "Out2Qty", PanelAction::BarColour)), k.gauge2Colour) << k.what;
        }
    }
    // A model 'G' that is not selected shows its gauge by its own option word.
    MonitorState state;
    state.ModelLetter[0] = state.ModelLetter[1] = ModelG;
    state.OptionWord[0] = 0x04;
    state.SelectedSlot = 1;
    EXPECT_EQ(ShownOf(ShowOutputsAndAlarms(state, 0), "OUT10"), 1);
    EXPECT_EQ(ShownOf(ShowOutputsAndAlarms(state, 1), "OUT11"), 0);
}

// The lock write sends the low 16 bits of the exec count: 0x12345 gives 0x2345.
TEST_F(LiveValues, ModelCSecurityLevelPickedAsksForTheKeyOrLocksOnce) {
    Start(ModelC);
    s.ExecCount[0] = 0x12345;
    // Level picked, security word (state << 3 | keys): the password, or the
    // lock write. Without a pick, a level the controller came to is shown.
    const struct {
        int level;
        uint32_t word;
        bool ask;
        int passwordRegister;
        bool lockWrite;
    } cases[] = {
        {0, 4 << 3 | 1, true, 0x106B, false},  // Unlock All with key 1
        {0, 8 << 3 | 1, false, 0, false},      // already there
        {0, 4 << 3 | 6, false, 0, false},      // no key 1
        {1, 8 << 3 | 2, true, 0x106C, false},
        {2, 8 << 3 | 4, true, 0x106D, false},
        {3, 8 << 3 | 1, false, 0, true},       // All Lock with any key
        {3, 1 << 3 | 1, false, 0, false},
        {3, 8 << 3, false, 0, false},
        {-1, 8 << 3 | 7, false, 0, false},
    };
    for (const auto& k : cases) {
        // Reset before each case, so each row's expectations see only that row's answer.
        s.PasswordRegister = 0;
        s.WritePending = s.SecurityWrite = false;
        s.SecurityLevelPicked = k.level;
        // Stage 7 carries the security word. For example, 4 << 3 | 1 = 33 is state 4 with key 1.
        // Level 0 with key 1 asks for the password at 0x106B, level 1 with key 2 at 0x106C, and
        // level 2 with key 4 at 0x106D. Level 3 with state 8 and any key writes the lock instead.
        const LiveOutcome outcome = Answer(7, {k.word});
        EXPECT_EQ(outcome.AskPassword, k.ask) << k.level << "/" << k.word;
        EXPECT_EQ(s.PasswordRegister, k.passwordRegister) << k.level << "/" << k.word;
        EXPECT_EQ(s.WritePending, k.lockWrite) << k.level << "/" << k.word;
        if (k.lockWrite) {
            EXPECT_TRUE(s.SecurityWrite);
            EXPECT_EQ(s.WriteRegister, 0x106B);
            EXPECT_EQ(s.WriteValue, 0x2345);
        }
        // The pick is asked for once.
        EXPECT_EQ(s.SecurityLevelPicked, -1);
        s.WritePending = false;
        EXPECT_FALSE(Answer(7, {k.word}).AskPassword) << k.level << "/" << k.word;
        EXPECT_FALSE(s.WritePending) << k.level << "/" << k.word;
    }
    // The last word, 8 << 3 | 7 = 71, leaves state 8 and keys 7 stored.
    EXPECT_EQ(s.SecurityState[0], 8);
    EXPECT_EQ(s.SecurityKeys[0], 7);
}

// In stage 8 the first word selects the program state, and it is also ProgDisp's index. State 0
// joins the fifth and third words as "03-05" ("015-12" once the fifth word is 15). State 1 shows
// the slot's SV, 305, as "30.5". State 2 shows a time at font 24. State 7 shows nothing.
TEST_F(LiveValues, ProgramStatusTexts) {
    Start(ModelB);
    s.SlotSV[0] = 305;
    const struct {
        std::initializer_list<uint32_t> words;
        const char* text;
        int font;
    } cases[] = {
        {{0, 0, 5, 0, 3, 0}, "03-05", 26},
        {{0, 0, 12, 0, 15, 0}, "015-12", 26},
        {{1, 0, 0, 0, 0, 0}, "30.5", 26},
        {{2, 3725, 125, 0, 0, 0}, "02:02:05", 24},
        {{7, 0, 0, 0, 0, 0}, "", 26},
    };
    for (const auto& k : cases) {
        const PanelChanges c = Answer(8, k.words).Changes;
        EXPECT_EQ(TextOf(c, "SV0"), k.text);
        EXPECT_EQ(TextOf(c, "SVDisp"), k.text);
        EXPECT_EQ(ValueOf(c, "SVDisp", PanelAction::FontSize), k.font);
        EXPECT_EQ(ShownOf(c, "ProgDisp"), 1);
        EXPECT_EQ(ShownOf(c, "SV"), 0);
        EXPECT_EQ(IndexOf(c, "ProgDisp"), static_cast<int>(*k.words.begin()));
    }
}

TEST_F(LiveValues, ModelGEventsCurrentsRemoteAndPeaks) {
    Start(ModelG);
    // CT1 is 52 and CT2 is 1234, each with one decimal and an "A". The last word 0x05 has bits 0
    // and 2 set, lighting events 1 and 3 red; event 2 stays silver.
    PanelChanges c = Answer(9, {52, 1234, 0, 0, 0, 0, 0, 0x05}).Changes;
    EXPECT_EQ(TextOf(c, "CT1Dev0"), "CT1= 5.2 A");
    EXPECT_EQ(TextOf(c, "CT2Dev0"), "CT2= 123.4 A");
    EXPECT_EQ(ColourOf(c, "EV1LED0"), ColourRed);
    EXPECT_EQ(ColourOf(c, "EV2LED0"), ColourSilver);
    EXPECT_EQ(ColourOf(c, "EV3LED0"), ColourRed);
    // The slot's own remote input type, whatever the page shows.
    s.RemoteType[0] = 1;
    // The list's index is set opposite to the slot's remote type. The text still follows the
    // slot's type: 1 gives mA and 2 gives V, each with three decimals (12000 gives "12.000").
    panel.index["RemoteTypeX"] = 2;
    EXPECT_EQ(TextOf(Answer(10, {12000}).Changes, "RemoteDev0"), "Rm= 12.000mA");
    s.RemoteType[0] = 2;
    panel.index["RemoteTypeX"] = 1;
    EXPECT_EQ(TextOf(Answer(10, {5000}).Changes, "RemoteDev0"), "Rm= 5.000V");
    // Model 'G' stage 7 holds the peaks: 300 gives "30.0" and 0xFFF6 gives "- 1.0". The last word
    // (12) is stored as the cold-junction millivolts that model 'B' later leaves unshown.
    c = Answer(7, {300, 200, 0xFFF6, 0, 1, 2, 12}).Changes;
    EXPECT_EQ(TextOf(c, "PeakHX1"), "30.0");
    EXPECT_EQ(TextOf(c, "PeakHX2"), "- 1.0");
    EXPECT_EQ(TextOf(c, "PeakLX3"), "0.2");
    EXPECT_EQ(s.ColdJunctionMv[0], 12);
    // Other models do not use these stages.
    Start(ModelB);
    // Stage 9 means nothing for model 'B', so no changes come back.
    EXPECT_TRUE(Answer(9, {52, 0, 0, 0, 0, 0, 0, 7}).Changes.Empty());
}
