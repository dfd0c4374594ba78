// The parameter page: each stage's register words to the page's controls,
// the mirror and the slot's values, per model.
#include "monitor/parameter_page.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "monitor/model_layouts.h"
#include "monitor/scaled_value.h"
#include "tests/monitor/decoder_fixture.h"

namespace {
struct ParameterPage : testing::Test, DecoderFixture {
    // Slot 1 runs a controller of the model and is selected, its page read.
    void Start(uint8_t Model) { DecoderFixture::Start(Model, 1); }
    PanelChanges Answer(int Stage, std::initializer_list<uint32_t> W) {
        Words(Stage, W, 1);
        return DecodeParameterPage(s, panel);
    }
};

// The positions a change list removes from a list, in order.
std::vector<int> Removed(const PanelChanges& C, std::string_view List) {
    std::vector<int> positions;
    for (const PanelChange& change : C.List())
        if (change.Action == PanelAction::RemoveItem && change.Name == List) positions.push_back(change.Value);
    return positions;
}
}  // namespace

TEST(FirmwareCaption, HighByteInDecimalLowByteInHex) {
    EXPECT_EQ(FirmwareCaption(0x0140), "F/W Version 1.40");
    EXPECT_EQ(FirmwareCaption(0x0160), "F/W Version 1.60");
    EXPECT_EQ(FirmwareCaption(0x0C1A), "F/W Version 12.1A");
}

TEST_F(ParameterPage, LockCodesOfEachModel) {
    // Model 'A': register 0x4731, code = v / 15 + (v mod 10) / 2.
    const struct {
        uint32_t word;
        int index;
    } modelA[] = {{0, 0}, {2, 1}, {4, 2}, {15, 3}, {65535, 4371}};
    for (const auto& k : modelA) {
        Start(ModelA);
        Answer(15, {k.word});
        EXPECT_EQ(IndexOf(Answer(17, {0, 1, 1, 0, 0, 0, 0, 0}), "LockStatus"), k.index) << k.word;
    }
    // Models 'B' and 'G': register 0x471E, code = v / 10 + v mod 10.
    const struct {
        uint8_t model;
        uint32_t word;
        const char* list;
        int index;
    } others[] = {{ModelB, 11, "LockStatus", 2}, {ModelB, 10, "LockStatus", 1}, {ModelB, 0, "LockStatus", 0},
                  {ModelG, 2, "LockStatusX", 2}};
    for (const auto& k : others) {
        Start(k.model);
        EXPECT_EQ(IndexOf(Answer(17, {0, 0, 0, 20, 20, 0, k.word, 0}), k.list), k.index) << k.word;
    }
    // Model 'C': from its security state.
    const struct {
        int state, index;
    } modelC[] = {{1, 1}, {2, 2}, {4, 2}, {8, 0}};
    for (const auto& k : modelC) {
        Start(ModelC);
        s.SecurityState[1] = k.state;
        EXPECT_EQ(IndexOf(Answer(17, {0, 0, 0, 20, 20, 0, 0, 0}), "LockStatus"), k.index) << k.state;
    }
}

TEST_F(ParameterPage, DecimalPointRules) {
    // Model 'A': the input type decides; tenths are shown rounded.
    Start(ModelA);
    Answer(16, {1, 0, 20, 0, 0, 1, 2, 1});
    EXPECT_EQ(s.DecimalPoint[1], 1);
    Answer(16, {0, 0, 20, 0, 0, 1, 2, 1});
    EXPECT_EQ(s.DecimalPoint[1], TenthsRounded);
    EXPECT_EQ(TextOf(Answer(19, {300, 50, 50, 100, 100, 1234, 0}), "RangeHi"), "123");

    const struct {
        uint8_t model;
        uint32_t unit, point;
        uint16_t decimals;
    } cases[] = {{ModelB, 1, 0, 255}, {ModelB, 0, 0, 255}, {ModelB, 2, 0, 0}, {ModelB, 1, 2, 2}, {ModelG, 1, 3, 3}};
    for (const auto& k : cases) {
        Start(k.model);
        const PanelChanges c = Answer(15, {1, 2, 0, 1, k.unit, k.point, 1, 0});
        EXPECT_EQ(s.DecimalPoint[1], k.decimals) << k.unit << "/" << k.point;
        EXPECT_EQ(IndexOf(c, "Pointer"), static_cast<int>(k.point));
        EXPECT_EQ(IndexOf(c, "Unit"), -100);  // shown at stage 16
        if (k.model == ModelG) {
            EXPECT_EQ(ValueOf(c, "RangeHi", PanelAction::TypedLength), 6);
            EXPECT_EQ(IndexOf(c, "ALMX3Mode"), 0);
        }
    }
    Start(ModelG);
    EXPECT_EQ(ValueOf(Answer(15, {1, 2, 0, 1, 1, 1, 1, 0}), "PidSV", PanelAction::TypedLength), 5);

    // Model 'C' keeps the decimal point chosen for its slot, whatever the
    // list shows of another controller's page.
    Start(ModelC);
    s.DecimalPoint[1] = 3;
    panel.index["Pointer"] = 1;
    PanelChanges c = Answer(15, {1, 2, 0, 1, 1, 0, 1, 0});
    EXPECT_EQ(s.DecimalPoint[1], 3);
    EXPECT_EQ(IndexOf(c, "Pointer"), -100);
    s.DecimalPoint[1] = 0;
    Answer(15, {1, 2, 0, 1, 1, 0, 1, 0});
    EXPECT_EQ(s.DecimalPoint[1], TenthsRounded);
}

TEST_F(ParameterPage, ValuesShownInTheSlotsDecimalsAreShownAgainWhenTheyChange) {
    const struct {
        const char* what;
        uint8_t model;
        int stage;  // brings the new decimals
        std::initializer_list<uint32_t> words;
        const char *sv, *hyst1;
    } cases[] = {
        {"B: two decimals", ModelB, 15, {1, 2, 0, 1, 2, 2, 1, 0}, "3.55", "0.15"},
        {"G: none, in C", ModelG, 15, {1, 2, 0, 1, 1, 0, 1, 0}, "36", "2"},
        {"A: another input type", ModelA, 16, {0, 0, 20, 0, 0, 1, 2, 1}, "36", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.model);
        const bool a = c.model == ModelA;
        if (a)
            Answer(16, {1, 0, 20, 0, 0, 1, 2, 1});
        else
            Answer(15, {1, 2, 0, 1, 1, 1, 1, 0});
        if (!a) Answer(16, {0, 100, 0, 15, 5, 0, 0, 0});
        Answer(18, {476, 260, 41, 15, 0, 0, 0, 0});
        ASSERT_EQ(TextOf(Answer(19, {355, 50, 50, 100, 100, 4000, 0}), "SV"), "35.5");
        const PanelChanges c2 = Answer(c.stage, c.words);
        EXPECT_EQ(TextOf(c2, "SV"), c.sv);
        EXPECT_EQ(TextOf(c2, "Hyst1"), c.hyst1);
        // Its decimals are its own.
        EXPECT_EQ(TextOf(c2, "Pb"), "<untouched>");
    }
}

TEST_F(ParameterPage, ModelAsWholeUnitsAreShownWithoutWrapping) {
    Start(ModelA);
    EXPECT_EQ(TextOf(Answer(16, {1, 2, 20, 4000, 0, 1, 2, 1}), "PDOffset"), "4000.0");
    EXPECT_EQ(TextOf(Answer(16, {1, 2, 20, 0xF000, 0, 1, 2, 1}), "PDOffset"), "- 4096.0");
    EXPECT_EQ(TextOf(Answer(18, {476, 260, 41, 5, 100, 0, 5000, 0}), "IOffset"), "5000.0");
    Answer(17, {0, 1, 1, 0, 0, 0, 7000, 0});
    EXPECT_EQ(TextOf(Answer(19, {300, 50, 50, 100, 100, 4000, 0}), "OUTQ1"), "7000");
}

TEST_F(ParameterPage, TheMirrorHoldsOneControllersPageReadWhole) {
    const std::initializer_list<uint32_t> words = {1, 2, 0, 1, 1, 1, 1, 0};
    // What another slot's page left is not this controller's.
    Start(ModelB);
    s.Mirror.Slot = 0;
    s.Mirror.Complete = true;
    s.Mirror.ExecBits = 0x0200;
    EXPECT_FALSE(PageRead(s));
    Answer(15, words);
    EXPECT_EQ(s.Mirror.Slot, 1);
    EXPECT_EQ(s.Mirror.ExecBits, 0);
    for (int stage = 16; stage <= 18; ++stage) {
        Answer(stage, words);
        EXPECT_FALSE(PageRead(s)) << stage;
    }
    Answer(19, words);
    EXPECT_TRUE(PageRead(s));
    // Read again, it stays read.
    Answer(15, words);
    EXPECT_TRUE(PageRead(s));
    // Model 'G' reads on to stage 32.
    Start(ModelG);
    for (int stage : {15, 16, 17, 18, 19, 20, 24, 27, 31}) Answer(stage, words);
    EXPECT_FALSE(PageRead(s));
    Answer(32, words);
    EXPECT_TRUE(PageRead(s));
    // A locked model 'C' has no page to read; nothing selected has none.
    Start(ModelC);
    s.SecurityState[1] = 2;
    EXPECT_TRUE(PageRead(s));
    s.SelectedSlot = NoSlot;
    EXPECT_FALSE(PageRead(s));
}

TEST_F(ParameterPage, Stage15And16OfModelsBAndG) {
    Start(ModelB);
    s.FirmwareVersion[1] = 0x0160;
    s.AutoTuneState[1] = 1;
    PanelChanges c = Answer(15, {1, 2, 3, 1, 1, 1, 1, 0});
    EXPECT_EQ(IndexOf(c, "ALM3Mode"), 3);
    EXPECT_EQ(IndexOf(c, "AT"), 1);
    EXPECT_EQ(TextOf(c, "FWVersion"), "F/W Version 1.60");
    EXPECT_EQ(s.RunStopState[1], 1);
    EXPECT_EQ(s.ComWriteState[1], 1);
    c = Answer(16, {5, 100, 12, 5, 7, 1000, 0, 0});
    EXPECT_EQ(TextOf(c, "PDOffset"), "0.5");
    EXPECT_EQ(TextOf(c, "Coeff"), "1.00");
    EXPECT_EQ(TextOf(c, "DeadBand2"), "1.2");
    EXPECT_EQ(TextOf(c, "Hyst2"), "0.7");
    EXPECT_EQ(IndexOf(c, "ALM1Mode"), 1);
    EXPECT_EQ(IndexOf(c, "ALM2Mode"), 2);
    EXPECT_EQ(IndexOf(c, "Unit"), 1);
    EXPECT_EQ(s.Mirror.TuneOutHigh, 1000);

    Start(ModelG);
    Answer(15, {1, 0, 0, 1, 1, 1, 1, 0});
    // Execution bits 8-12 on their panels; bit 9 is the slope unit.
    c = Answer(16, {0, 0, 0, 0, 0, 450, 0, 0x1A01});
    EXPECT_EQ(s.Mirror.ExecBits, 0x1A01);
    EXPECT_EQ(IndexOf(c, "SlopeUnit"), 1);
    EXPECT_EQ(ColourOf(c, "Exec8PL"), ColourButtonFace);
    EXPECT_EQ(ColourOf(c, "Exec9PL"), ColourPurple);
    EXPECT_EQ(ColourOf(c, "Exec11PL"), ColourPurple);
    EXPECT_EQ(ColourOf(c, "Exec12PL"), ColourPurple);
    EXPECT_EQ(TextOf(c, "OUTQ1"), "45.0");
    EXPECT_EQ(IndexOf(c, "ALMX1Mode"), 1);
    EXPECT_EQ(IndexOf(c, "ALM1Mode"), -100);
}

TEST_F(ParameterPage, Stage17ControlOutputsAndRunState) {
    Start(ModelB);
    PanelChanges c = Answer(17, {16, 1, 3, 20, 30, 0xFFFB, 0, 2});
    EXPECT_EQ(IndexOf(c, "InputB"), 16);
    EXPECT_EQ(IndexOf(c, "CtrlSet"), 1);
    EXPECT_EQ(ShownOf(c, "OnOffBox"), 1);
    EXPECT_EQ(ShownOf(c, "PIDBox"), 0);
    EXPECT_EQ(ShownOf(c, "AT"), 0);
    EXPECT_EQ(s.OutputMode[1], 3);
    EXPECT_EQ(IndexOf(c, "HeatCool"), 3);
    EXPECT_EQ(TextOf(c, "HCPeriod1"), "20");
    EXPECT_EQ(TextOf(c, "HCPeriodPID1"), "20");
    EXPECT_EQ(TextOf(c, "HCPeriod2"), "30");
    EXPECT_EQ(TextOf(c, "HCPeriodPID2"), "30");
    EXPECT_EQ(TextOf(c, "PVTune"), "- 0.5");
    EXPECT_EQ(IndexOf(c, "SALMode"), 2);
    // Run/stop state 4 shows as "Stop".
    s.RunStopState[1] = 4;
    EXPECT_EQ(IndexOf(Answer(17, {0, 0, 0, 20, 20, 0, 0, 0}), "RunStop"), 0);
    s.RunStopState[1] = 3;
    EXPECT_EQ(IndexOf(Answer(17, {0, 0, 0, 20, 20, 0, 0, 0}), "RunStop"), 3);

    // Model 'C': the output assignments as flags.
    const struct {
        uint32_t out1, out2;
        uint16_t mode;
    } outputs[] = {{1, 0, 1}, {0, 1, 2}, {2, 1, 2}, {2, 2, 0}, {3, 0, 0}};
    for (const auto& k : outputs) {
        Start(ModelC);
        s.SecurityState[1] = 8;
        c = Answer(17, {0, 0, k.out1, 20, 20, 0, 0, k.out2});
        EXPECT_EQ(s.OutputMode[1], k.mode) << k.out1 << "/" << k.out2;
        EXPECT_EQ(IndexOf(c, "Out1Sel"), static_cast<int>(k.out1));
        EXPECT_EQ(IndexOf(c, "Out2Sel"), static_cast<int>(k.out2));
    }

    // Model 'A' takes its control method, period and PV offset from stage 16.
    Start(ModelA);
    Answer(16, {1, 2, 30, 1, 15, 0, 0, 1});
    c = Answer(17, {1, 1, 1, 0, 0, 0, 45, 0});
    EXPECT_EQ(IndexOf(c, "CtrlSet"), 2);
    EXPECT_EQ(ShownOf(c, "ManuBox"), 1);
    EXPECT_EQ(ShownOf(c, "DTXTunePL"), 0);
    EXPECT_EQ(TextOf(c, "HCPeriod1"), "30");
    EXPECT_EQ(TextOf(c, "PVTune"), "1.5");
    EXPECT_EQ(TextOf(c, "PDOffset"), "<untouched>");
    EXPECT_EQ(s.OutputPercent1[1], 45);
    // In manual the output percentage is shown with the rounding rule.
    EXPECT_EQ(TextOf(Answer(19, {300, 50, 50, 100, 100, 4000, 0}), "OUTQ1"), "45");
}

TEST_F(ParameterPage, ModelGControlMethodsChooseTheirBoxAndControls) {
    const struct {
        uint32_t method;
        const char* box;
        int atx, tuneMode, pidSets, fuzzy, dtx;
    } cases[] = {
        {0, "PIDBox", 1, 1, 1, 0, -1}, {1, "OnOffBox", 0, 0, 0, 0, -1}, {2, "ManuBox", 0, 0, 0, 0, 1},
        {3, "PIDBox", 1, 0, 1, 1, -1}, {9, "PIDBox", 1, 0, 0, 0, -1},
    };
    for (const auto& k : cases) {
        Start(ModelG);
        const PanelChanges c = Answer(17, {0, k.method, 2, 200, 200, 0, 0, 8});
        EXPECT_EQ(ShownOf(c, k.box), 1) << k.method;
        EXPECT_EQ(IndexOf(c, "CtrlPVSetX"), static_cast<int>(k.method));
        EXPECT_EQ(ShownOf(c, "ATX"), k.atx) << k.method;
        EXPECT_EQ(ShownOf(c, "TuneModeXLb"), k.tuneMode) << k.method;
        EXPECT_EQ(ShownOf(c, "PidSV"), k.pidSets) << k.method;
        EXPECT_EQ(ShownOf(c, "FuzzyDeadbandLb"), k.fuzzy) << k.method;
        EXPECT_EQ(ShownOf(c, "DTXTunePL"), k.dtx) << k.method;
        EXPECT_EQ(TextOf(c, "HCPeriod1"), "20.0");
        EXPECT_EQ(TextOf(c, "HCPeriod2"), "20.0");
    }
}

TEST_F(ParameterPage, ModelGOptionWordTrimsHeatCoolX) {
    Start(ModelG);
    ApplyModelLayout(s);
    panel.count["HeatCoolX"] = 8;
    // The first word after the layout, 8: the list keeps its eight items.
    PanelChanges c = Answer(17, {0, 0, 0, 200, 200, 0, 0, 0x0008});
    EXPECT_EQ(ValueOf(c, "HeatCoolX", PanelAction::RemoveItem), -1);
    // Without bit 3, a list of eight stays as it is.
    c = Answer(17, {0, 0, 0, 200, 200, 0, 0, 0x0000});
    EXPECT_EQ(ValueOf(c, "HeatCoolX", PanelAction::RemoveItem), -1);
    EXPECT_EQ(ValueOf(c, "HeatCoolX", PanelAction::AppendItem), -1);
    // Bit 3 set: "Cool" and "Heat" go, the last first.
    c = Answer(17, {0, 0, 0, 200, 200, 0, 0, 0x0009});
    EXPECT_EQ(Removed(c, "HeatCoolX"), (std::vector<int>{7, 6}));
    EXPECT_EQ(ShownOf(c, "CurrX1Hi"), 0);
    EXPECT_EQ(ShownOf(c, "CurrX2Lb"), 1);
    // A list already short only loses what it has.
    panel.count["HeatCoolX"] = 7;
    c = Answer(17, {0, 0, 0, 200, 200, 0, 0, 0x0408});
    EXPECT_EQ(Removed(c, "HeatCoolX"), (std::vector<int>{6}));
    EXPECT_EQ(ShownOf(c, "CurrX1Lo"), 1);
    EXPECT_EQ(ShownOf(c, "CurrX2Hi"), 0);
    // Bit 3 clear again with six items: they come back.
    panel.count["HeatCoolX"] = 6;
    c = Answer(17, {0, 0, 0, 200, 200, 0, 0, 0x0000});
    std::vector<std::string> appended;
    for (const PanelChange& change : c.List())
        if (change.Action == PanelAction::AppendItem) appended.push_back(change.Text);
    EXPECT_EQ(appended, (std::vector<std::string>{"Heat", "Cool"}));
    EXPECT_EQ(s.OptionWord[1], 0);
}

TEST_F(ParameterPage, Stage18And19LimitsPidAndThePanel) {
    Start(ModelB);
    Answer(16, {0, 100, 0, 5, 5, 1000, 0, 0});
    PanelChanges c = Answer(18, {100, 90, 150, 140, 476, 0, 41, 12});
    EXPECT_EQ(TextOf(c, "UpLimit3"), "15.0");
    EXPECT_EQ(TextOf(c, "DnLimit3"), "14.0");
    EXPECT_EQ(TextOf(c, "Pb"), "47.6");
    EXPECT_EQ(TextOf(c, "Ti"), "0");
    EXPECT_EQ(TextOf(c, "Td"), "41");
    EXPECT_EQ(TextOf(c, "IOffset"), "1.2");
    EXPECT_EQ(TextOf(c, "Hyst1"), "0.5");
    EXPECT_EQ(TextOf(c, "CurrHi"), "1000");
    // Without an integral time the PD offset takes the I offset's place.
    EXPECT_EQ(ShownOf(c, "PDOffset"), 1);
    EXPECT_EQ(ShownOf(c, "IOffsetLb"), 0);
    c = Answer(18, {100, 90, 150, 140, 476, 1, 41, 12});
    EXPECT_EQ(ShownOf(c, "IOffset"), 1);
    EXPECT_EQ(ShownOf(c, "PDOffsetLb"), 0);

    c = Answer(19, {300, 0, 0, 4000, 0xFF38, 50, 40});
    EXPECT_EQ(s.SlotSetValue[1], 300u);
    EXPECT_EQ(TextOf(c, "SV"), "30.0");
    EXPECT_EQ(TextOf(c, "RangeHi"), "400.0");
    EXPECT_EQ(TextOf(c, "RangeLo"), "- 20.0");
    EXPECT_EQ(TextOf(c, "UpLimit1"), "5.0");
    EXPECT_EQ(TextOf(c, "DnLimit1"), "4.0");
    EXPECT_EQ(TextOf(c, "UpLimit2"), "10.0");
    EXPECT_EQ(TextOf(c, "DnLimit2"), "9.0");
    // The panel appears once, at the end of the first page.
    EXPECT_EQ(ShownOf(c, "ParaPL"), 1);
    EXPECT_TRUE(s.ParaPanelShown);
    EXPECT_EQ(ShownOf(Answer(19, {300, 0, 0, 4000, 0, 50, 40}), "ParaPL"), -1);
    // Visibility and the lock follow the page.
    EXPECT_EQ(EnabledOf(c, "PIDBox"), 0);
    EXPECT_EQ(ShownOf(c, "PointerLb"), 1);

    // Models 'B' and 'C' in manual hold their outputs in the output levels
    // (0x4702, 0x4703), which the page reads: as it reads them, not as the
    // live values last polled them.
    s.Out1Level[1] = 250;
    s.Out2Level[1] = 0;
    Answer(17, {0, 2, 2, 20, 20, 0, 0, 0});
    c = Answer(19, {300, 450, 125, 4000, 0, 50, 40});
    EXPECT_EQ(TextOf(c, "OUTQ1"), "45.0");
    EXPECT_EQ(TextOf(c, "OUTQ2"), "12.5");
    EXPECT_EQ(s.Out1Level[1], 450);
    EXPECT_EQ(s.Out2Level[1], 125);

    // Not while the trend is on.
    Start(ModelG);
    s.Trend.TrendShown = true;
    c = Answer(19, {300, 0, 0, 4000, 0, 50, 40});
    EXPECT_EQ(ShownOf(c, "ParaPL"), -1);
    EXPECT_EQ(TextOf(c, "UpLimitX1"), "5.0");
    EXPECT_FALSE(s.ParaPanelShown);
    // Stages of other pages change nothing here.
    EXPECT_TRUE(Answer(25, {1, 2, 3}).Empty());
}
