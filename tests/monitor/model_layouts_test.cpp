// The parameter panel adapted to the selected slot's model and state.
#include "monitor/model_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/monitor/fake_panel.h"

namespace {
// The selected slot (1 by default) differs from the polled slot 0. A result that lands on the
// wrong slot then fails a check.
MonitorState Selected(uint8_t Model, int Slot = 1) {
    MonitorState s;
    s.SelectedSlot = static_cast<uint16_t>(Slot);
    s.PolledSlot = 0;
    s.ModelLetter[Slot] = Model;
    s.SlotRunning[Slot] = true;
    return s;
}
}  // namespace

// Each model gets its own picture, input box and alarm box. Models 'B', 'C' and 'G' move three
// LEDs left (-5, -15, -5) and show two more lamps. Model 'G' leaves the PID set and fuzzy controls
// untouched (-1), while the others hide them (0).
TEST(ModelLayouts, EachModelsPictureLampsListsAndBoxes) {
    const struct {
        uint8_t model;
        const char *picture, *input, *alarms;
        int shifts[3];  // ATLED, O1LED, ALM2LED
        int lamps;      // ALM3LED and O2LED
        int pidSets;    // the PID set and fuzzy controls
    } cases[] = {
        {ModelA, "ImeA1", "InputA", "AlmBox", {0, 0, 0}, 0, 0},
        {ModelB, "ImeB1", "InputB", "AlmBox", {-5, -15, -5}, 1, 0},
        {ModelC, "ImeB1", "InputB", "AlmBox", {-5, -15, -5}, 1, 0},
        {ModelG, "ImeB1", "InputG", "AlmXBox", {-5, -15, -5}, 1, -1},
    };
    for (const auto& k : cases) {
        MonitorState s = Selected(k.model);
        // 255 reveals which models write the decimal point: model 'C' sets it to 1, the rest keep
        // 255, and slot 0 keeps 0.
        s.DecimalPoint[1] = 255;
        const PanelChanges c = ApplyModelLayout(s);
        EXPECT_EQ(ShownOf(c, k.picture), 1);
        EXPECT_EQ(ShownOf(c, std::string(k.picture) == "ImeA1" ? "ImeB1" : "ImeA1"), 0);
        EXPECT_EQ(ShownOf(c, k.input), 1);
        for (const char* other : {"InputA", "InputB", "InputG"}) {
            if (std::string(other) != k.input) {
                EXPECT_EQ(ShownOf(c, other), 0) << other;
            }
        }
        EXPECT_EQ(ShownOf(c, k.alarms), 1);
        EXPECT_EQ(ShownOf(c, k.model == ModelG ? "CtrlXBox" : "CtrlBox"), 1);
        EXPECT_EQ(ShownOf(c, k.model == ModelG ? "CtrlBox" : "CtrlXBox"), 0);
        EXPECT_EQ(ValueOf(c, "ATLED", PanelAction::ShiftLeft), k.shifts[0]);
        EXPECT_EQ(ValueOf(c, "O1LED", PanelAction::ShiftLeft), k.shifts[1]);
        EXPECT_EQ(ValueOf(c, "ALM2LED", PanelAction::ShiftLeft), k.shifts[2]);
        EXPECT_EQ(ShownOf(c, "ALM3LED"), k.lamps);
        EXPECT_EQ(ShownOf(c, "O2LED"), k.lamps);
        EXPECT_EQ(ShownOf(c, "PIDitemX"), k.pidSets);
        EXPECT_EQ(ShownOf(c, "FuzzyDeadband"), k.pidSets);
        // Model 'C' holds its decimal point in the window, starting at one.
        EXPECT_EQ(s.DecimalPoint[1], k.model == ModelC ? 1 : 255);
        EXPECT_EQ(s.DecimalPoint[0], 0);
    }
    MonitorState g = Selected(ModelG);
    // Laying out model 'G' records 8 as the options word seen.
    ApplyModelLayout(g);
    EXPECT_EQ(g.OptionWordSeen, 8);
    // A model the monitor does not know leaves the layout as it is.
    MonitorState unknown = Selected(0x48);
    EXPECT_EQ(ShownOf(ApplyModelLayout(unknown), "ImeB1"), -1);
}

TEST(ModelLayouts, GroupsOfferedByModelOutputsAndOptions) {
    const struct {
        const char* what;
        uint8_t model;
        uint16_t out1Type, out2Type, mode, option;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {"A", ModelA, 0, 0, 0, 0,
         {"ALM1Mode", "UpLimit2", "HCPeriod1", "Hyst1"},
         {"ALM3Mode", "SALMode", "PointerLb", "HCPeriod2", "DeadBand1", "Coeff"}},
        {"B one output", ModelB, 0, 0, 1, 0,
         {"ALM3Mode", "DnLimit3", "SALMode", "Pointer", "OUTQ1"},
         {"HCPeriod2", "OUTQ2", "DeadBand2", "CoeffLb"}},
        {"B two outputs", ModelB, 0, 0, 2, 0,
         {"HCPeriodPID2", "Hyst2Lb", "DeadLb1"},
         {"ALM3MLb", "UP3LLb"}},
        {"C alarm on output 1", ModelC, 2, 1, 0, 0,
         {"ALM1Mode", "UpLimit1", "HCPeriod2", "Pointer"},
         {"ALM2Mode", "HCPeriod1", "OUTQ1", "DeadBand1", "SALMode", "ALM3Mode"}},
        {"C heat and cool", ModelC, 0, 1, 0, 0, {"HCPeriod1", "HCPeriod2", "DeadBand1", "Coeff"}, {"ALM1Mode"}},
        {"C cool and cool", ModelC, 1, 1, 0, 0, {"HCPeriod1"}, {"DeadBand1"}},
        {"G plain", ModelG, 0, 0, 0, 0,
         {"ALMX1Mode", "DLSetX2", "Pointer"},
         {"ALMX3Mode", "DLX3LLb", "HCPeriod1", "HCPeriod2", "DeadBand1", "SALMode"}},
        {"G options", ModelG, 0, 0, 0, 0x0710,
         {"ALMX3Mode", "UpLimitX3", "HCPeriodPID1", "OUTQ2", "DeadBand2"}, {}},
    };
    for (const auto& k : cases) {
        MonitorState s = Selected(k.model);
        s.Out1Type[1] = k.out1Type;
        s.Out2Type[1] = k.out2Type;
        s.OutputMode[1] = k.mode;
        s.OptionWord[1] = k.option;
        // An empty code keeps service mode off, so only the model, outputs and options decide what
        // is shown.
        const PanelChanges c = ApplyParameterVisibility(s, "");
        for (const char* name : k.shown) EXPECT_EQ(ShownOf(c, name), 1) << k.what << ": " << name;
        for (const char* name : k.hidden) EXPECT_EQ(ShownOf(c, name), 0) << k.what << ": " << name;
        // Alarm3Shown must agree with what happened to alarm 3's mode control: ALMX3Mode for model
        // 'G', ALM3Mode for the others.
        EXPECT_EQ(s.Alarm3Shown, ShownOf(c, k.model == ModelG ? "ALMX3Mode" : "ALM3Mode") == 1) << k.what;
    }
}

TEST(ModelLayouts, ModelPanelsAndTheServiceCode) {
    MonitorState g = Selected(ModelG);
    // Any code but "QXZ" shows model 'G''s extra-function panel, and lowercase "qxz" counts as any
    // other code too.
    PanelChanges c = ApplyParameterVisibility(g, "QXY");
    EXPECT_EQ(ShownOf(c, "AddFuncPL"), 1);
    EXPECT_EQ(ShownOf(c, "PVTuneX"), 1);
    EXPECT_EQ(ShownOf(c, "PVTune"), 0);
    EXPECT_EQ(TextOf(c, "HeatCoolXLb"), "Heat/Cool");
    EXPECT_EQ(ShownOf(ApplyParameterVisibility(g, "QXZ"), "AddFuncPL"), 0);
    EXPECT_EQ(ShownOf(ApplyParameterVisibility(g, "qxz"), "AddFuncPL"), 1);

    MonitorState cModel = Selected(ModelC);
    cModel.SecurityState[1] = 1;
    // Model 'C' in state 1 shows the security panel at level 3. It relabels the heat/cool controls
    // as Out1 and Out2, and disables the upload and program menus until state 8.
    c = ApplyParameterVisibility(cModel, "");
    EXPECT_EQ(ShownOf(c, "SecurityPL"), 1);
    EXPECT_EQ(TextOf(c, "HeatCoolLb"), "Out1");
    EXPECT_EQ(TextOf(c, "ComWLb"), "Out2");
    EXPECT_EQ(ShownOf(c, "HeatCool"), 0);
    EXPECT_EQ(EnabledOf(c, "UPLOAD1"), 0);
    EXPECT_EQ(EnabledOf(c, "RampSoakprogram1"), 0);
    EXPECT_EQ(IndexOf(c, "SLevel"), 3);
    // In service mode the security panel is left as the code field left it.
    EXPECT_EQ(ShownOf(ApplyParameterVisibility(cModel, "QXZ"), "SecurityPL"), -1);
    cModel.SecurityState[1] = 8;
    EXPECT_EQ(EnabledOf(ApplyParameterVisibility(cModel, ""), "UPLOAD1"), 1);

    // In the PV RECORD view the trend keeps its place, locked or not.
    cModel.Trend.TrendShown = true;
    // With the trend shown, the security panel is left untouched in both states.
    for (int state : {1, 8}) {
        cModel.SecurityState[1] = state;
        EXPECT_EQ(ShownOf(ApplyParameterVisibility(cModel, ""), "SecurityPL"), -1) << state;
    }

    MonitorState a = Selected(ModelA);
    c = ApplyParameterVisibility(a, "");
    EXPECT_EQ(EnabledOf(c, "RampSoakprogram1"), 0);
    EXPECT_EQ(TextOf(c, "HeatCoolLb"), "Heat/Cool");
    EXPECT_EQ(ShownOf(c, "SecurityPL"), 0);
}

// The layout must clear the other slot's mirror: its Slot becomes NoSlot and its exec bits 0.
// Edits are emptied, list indices set to -1, bit panels coloured button face, and labels reset.
// Only model 'G' lets five characters be typed into SV.
TEST(ModelLayouts, TheWholeLayoutLeavesNothingOfTheControllerShownBefore) {
    const struct {
        uint8_t model;
        bool adjustShown;
        std::vector<const char*> shown, hidden;
        int typed;  // what may be typed into SV
    } cases[] = {
        {ModelA, false, {"CurrHi", "PVTune", "PIDBox", "AT"},
         {"PVFilter", "PVFilterLb", "Out1Sel", "Out2Sel", "RTDOfs", "ClearBt1", "mVGain", "PidSV", "StatusPl1",
          "DTXTunePL", "AddFuncPL", "SecurityPL"},
         0},
        {ModelB, true, {"CurrLb", "RTDOfs", "ClearBt2", "mVOfs", "HeatCool"}, {"PVFilterRange", "Out1Sel", "StatusPl1"}, 0},
        {ModelC, false, {"Out1Sel", "Out2Sel", "SecurityPL", "CurrLo"}, {"PVFilter", "HeatCool", "RTDOfs", "StatusPl1"}, 0},
        {ModelG, false, {"PVFilter", "PVFilterRange", "PVFilterLb", "PVTuneX", "AddFuncPL"},
         {"CurrHi", "CurrLb", "Out1Sel", "RTDOfs", "SecurityPL"}, 5},
    };
    for (const auto& k : cases) {
        MonitorState s = Selected(k.model);
        s.AdjustShown = k.adjustShown;
        // Another controller's page was read.
        s.Mirror.Slot = 0;
        s.Mirror.Complete = true;
        s.Mirror.ExecBits = 0x0200;
        const PanelChanges c = ApplyWholeLayout(s, "");
        // The model letter as a one-character string, used to name the case in failure messages.
        const std::string what(1, static_cast<char>(k.model));
        for (const char* name : k.shown) EXPECT_EQ(ShownOf(c, name), 1) << what << ": " << name;
        for (const char* name : k.hidden) EXPECT_EQ(ShownOf(c, name), 0) << what << ": " << name;
        EXPECT_EQ(s.Mirror.Slot, NoSlot) << what;
        EXPECT_EQ(s.Mirror.ExecBits, 0) << what;
        // Its values emptied, its lists without a choice, its bits off.
        for (const char* edit : {"SV", "RangeLo", "PidSV", "RTDOfs", "UV", "ColdmVShow"})
            EXPECT_EQ(TextOf(c, edit), "") << what << ": " << edit;
        for (const char* list : {"RunStop", "RunStopX", "Unit", "PIDitemX", "ProgDisp"})
            EXPECT_EQ(IndexOf(c, list), -1) << what << ": " << list;
        EXPECT_EQ(ColourOf(c, "Exec9PL"), static_cast<long>(ColourButtonFace)) << what;
        EXPECT_EQ(ColourOf(c, "ALMX2PeakPL"), static_cast<long>(ColourButtonFace)) << what;
        EXPECT_EQ(TextOf(c, "FWVersion"), "F/W Version") << what;
        EXPECT_EQ(TextOf(c, "PidSVLb"), "PID SV") << what;
        EXPECT_EQ(ShownOf(c, "Out1Qty"), 0) << what;
        EXPECT_EQ(ValueOf(c, "SV", PanelAction::TypedLength), k.typed) << what;
    }
    // With no slot selected no model's panels stay.
    MonitorState none;
    // With no slot selected, every model's special panels are hidden and SV is emptied.
    none.SelectedSlot = NoSlot;
    const PanelChanges c = ApplyWholeLayout(none, "");
    for (const char* name : {"SecurityPL", "AddFuncPL", "RTDOfs", "ClearBt1", "PVFilter"})
        EXPECT_EQ(ShownOf(c, name), 0) << name;
    EXPECT_EQ(TextOf(c, "SV"), "");
}

// In model 'C' state 1, the lock status is 1 and SV, auto-tune and PID are disabled, while the
// control box stays enabled. Lists lose their choice and edits are emptied. State 2 enables SV.
// State 8 sets the decimal pointer (2) and leaves Pb alone. State 4 disables the alarms but not
// auto-tune.
TEST(ModelLayouts, SecurityLockOfModelCAndTheEditGateOfTheOthers) {
    MonitorState c1 = Selected(ModelC);
    c1.SecurityState[1] = 1;
    PanelChanges c = ApplySecurityLock(c1);
    EXPECT_EQ(IndexOf(c, "LockStatus"), 1);
    EXPECT_EQ(EnabledOf(c, "SV"), 0);
    EXPECT_EQ(EnabledOf(c, "AT"), 0);
    EXPECT_EQ(EnabledOf(c, "PIDBox"), 0);
    EXPECT_EQ(EnabledOf(c, "CtrlBox"), 1);
    EXPECT_EQ(IndexOf(c, "InputB"), -1);
    EXPECT_EQ(IndexOf(c, "Out2Sel"), -1);
    EXPECT_EQ(TextOf(c, "Pb"), "");
    EXPECT_EQ(TextOf(c, "RangeLo"), "");

    c1.SecurityState[1] = 2;
    c = ApplySecurityLock(c1);
    EXPECT_EQ(IndexOf(c, "LockStatus"), 2);
    EXPECT_EQ(EnabledOf(c, "SV"), 1);

    c1.SecurityState[1] = 8;
    c1.DecimalPoint[1] = 2;
    c = ApplySecurityLock(c1);
    EXPECT_EQ(IndexOf(c, "Pointer"), 2);
    EXPECT_EQ(EnabledOf(c, "TempBox"), 1);
    EXPECT_EQ(TextOf(c, "Pb"), "<untouched>");
    c1.SecurityState[1] = 4;
    EXPECT_EQ(EnabledOf(ApplySecurityLock(c1), "AlmBox"), 0);
    EXPECT_EQ(EnabledOf(ApplySecurityLock(c1), "AT"), 1);

    MonitorState g = Selected(ModelG);
    g.EditAllowed[1] = 0;
    // The other models gate edits by the edit flag. Model 'G' uses the X controls: with editing
    // off, ATX, start step and SV are disabled. CtrlXBox stays enabled, while CtrlBox, which model
    // 'G' does not use, is disabled.
    c = ApplySecurityLock(g);
    EXPECT_EQ(EnabledOf(c, "ATX"), 0);
    EXPECT_EQ(EnabledOf(c, "StartStepX"), 0);
    EXPECT_EQ(EnabledOf(c, "CtrlXBox"), 1);
    EXPECT_EQ(EnabledOf(c, "CtrlBox"), 0);
    EXPECT_EQ(EnabledOf(c, "SV"), 0);
    g.EditAllowed[1] = 1;
    EXPECT_EQ(EnabledOf(ApplySecurityLock(g), "ManuBox"), 1);

    MonitorState b = Selected(ModelB);
    b.EditAllowed[1] = 1;
    c = ApplySecurityLock(b);
    EXPECT_EQ(EnabledOf(c, "AT"), 1);
    EXPECT_EQ(EnabledOf(c, "CtrlXBox"), 0);
}

TEST(ModelLayouts, SecurityStateKeysAndAKeyWriteUnderWay) {
    MonitorState c = Selected(ModelC);
    const struct {
        int state, keys, level;
        uint8_t k1, k2, k3;
    } cases[] = {{1, 5, 3, 1, 0, 1}, {2, 2, 2, 0, 1, 0}, {4, 7, 1, 1, 1, 1}, {8, 0, 0, 0, 0, 0}};
    for (const auto& k : cases) {
        c.SecurityState[1] = k.state;
        c.SecurityKeys[1] = k.keys;
        const PanelChanges p = ShowSecurityState(c);
        EXPECT_EQ(EnabledOf(p, "SLevel"), k.keys != 0);
        EXPECT_EQ(IndexOf(p, "SLevel"), k.level);
        EXPECT_EQ(IndexOf(p, "Pass1"), k.k1);
        EXPECT_EQ(IndexOf(p, "Pass3"), k.k3);
        EXPECT_EQ(c.KeyStateShown[1], k.k2);
    }
    // A key write is under way: the user's choice stays in the lists.
    c.SecurityWrite = true;
    c.SecurityKeys[1] = 3;
    const PanelChanges p = ShowSecurityState(c);
    EXPECT_EQ(EnabledOf(p, "SLevel"), 1);
    EXPECT_EQ(IndexOf(p, "SLevel"), -100);
    EXPECT_EQ(IndexOf(p, "Pass2"), -100);
}

TEST(ModelLayouts, CalibrationControlsAndModelA) {
    MonitorState b = Selected(ModelB);
    // Showing sets AdjustShown. Model 'B' gets every control, including the mV and output 2
    // controls. Model 'A' gets the thermocouple offset without those two. Hiding clears the flag
    // and hides the clear button.
    PanelChanges c = ShowAdjustControls(b, true);
    EXPECT_TRUE(b.AdjustShown);
    for (const char* name : {"OutputType1", "RTDGain", "ColdJLb", "ClearBt2", "mVOfs", "OutType2LB"})
        EXPECT_EQ(ShownOf(c, name), 1) << name;
    MonitorState a = Selected(ModelA);
    c = ShowAdjustControls(a, true);
    EXPECT_EQ(ShownOf(c, "TCOfs"), 1);
    EXPECT_EQ(ShownOf(c, "mVGain"), 0);
    EXPECT_EQ(ShownOf(c, "OutputType2"), 0);
    c = ShowAdjustControls(a, false);
    EXPECT_FALSE(a.AdjustShown);
    EXPECT_EQ(ShownOf(c, "ClearBt1"), 0);
}
