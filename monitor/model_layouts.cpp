/*
 * Builds the changes that fit the parameter panel to the selected slot's controller model.
 * ApplyWholeLayout runs the steps in order: ClearParameterPage, then ApplyModelLayout, then, with
 * a slot selected, ApplyParameterVisibility and ApplySecurityLock, and last ShowAdjustControls.
 * Group visibility comes from the Groups table: each group's predicate reads an Inputs snapshot
 * taken from the slot's arrays in MonitorState. Besides returning PanelChanges, several functions
 * write MonitorState: Mirror, OptionWordSeen, Alarm3Shown, KeyStateShown and AdjustShown.
 */
#include "monitor/model_layouts.h"

#include <initializer_list>
#include <string_view>

#include "app/message_strings.h"
#include "monitor/access_codes.h"
#include "monitor/model_g_pages.h"
#include "monitor/parameter_page.h"
#include "monitor/scaled_value.h"
#include "monitor/slot_display.h"
#include "monitor/write_map.h"

namespace {
using Names = std::initializer_list<std::string_view>;

// Model 'G' option word bits.
constexpr uint16_t OptionDeadBand = 1 << 4, OptionOutput1 = 1 << 8, OptionOutput2 = 1 << 9, OptionAlarm3 = 1 << 10;
// What the layout routine for HeatCoolX starts from: all eight items.
constexpr uint16_t OptionWordAtLayout = 8;
// An output type of 2 is an alarm output; the predicates below treat types 0 and 1 as control
// (heat/cool) outputs.
constexpr uint16_t OutputTypeAlarm = 2;
// Model 'C' security states: bit 0 "All Lock", 1 "PV,SV", 2 "Read All, SV,AT", 3 "Unlock All".
constexpr int StateAllLock = 1, StatePvSv = 2, StateUnlockAll = 8;
// "Lock All" and "Not SV" of LockStatus.
constexpr int LockAll = 1, LockNotSv = 2;
// The front panel's lamps that the models place differently, and by how
// much models other than 'A' move them, in design pixels.
constexpr struct {
    // Lamp widget name passed to ShiftLeft.
    const char* Name;
    // Offset that LayoutCommon applies; LayoutModelA passes 0 for every lamp instead.
    int Shift;
} MovedLamps[] = {{"ATLED", -5}, {"O1LED", -15}, {"ALM2LED", -5}};

// One slot's model and output/option words, copied from the per-slot arrays so that each Group
// predicate reads the same snapshot.
struct Inputs {
    uint8_t Model;
    uint16_t Out1Type, Out2Type, OutputMode, Option;
};

// A group of the parameter panel and the models that offer it; model 'G'
// has its own controls for the alarm groups.
struct Group {
    // Names shown or hidden together on every model except 'G'.
    Names Plain;
    // The same group's names on a model 'G'; only the list for the slot's model is touched.
    Names ModelG;
    // Decides both lists' visibility from the snapshot.
    bool (*Shown)(const Inputs&);
};

// Shown on every model except 'C'; on a 'C' only when output 1 is an alarm, e.g. Out1Type 2 shows
// it and 0 hides it.
bool Alarm1(const Inputs& I) { return I.Model != ModelC || I.Out1Type == OutputTypeAlarm; }
// As Alarm1, for output 2.
bool Alarm2(const Inputs& I) { return I.Model != ModelC || I.Out2Type == OutputTypeAlarm; }
// Only model 'B' with OutputMode 0 or 1, or model 'G' with option bit 10; models 'A' and 'C' never
// show a third alarm.
bool Alarm3(const Inputs& I) {
    return (I.Model == ModelB && I.OutputMode < 2) || (I.Model == ModelG && (I.Option & OptionAlarm3));
}
// Only model 'B' has the special alarm.
bool SpecialAlarm(const Inputs& I) { return I.Model == ModelB; }
bool DecimalPointGroup(const Inputs& I) { return I.Model != ModelA; }
// On a 'C' the output must be heat or cool (type below 2); on a 'G' option bit 8 decides; 'A' and
// 'B' always show it.
bool Output1(const Inputs& I) {
    switch (I.Model) {
    case ModelC: return I.Out1Type < 2;
    case ModelG: return I.Option & OptionOutput1;
    default: return true;
    }
}
// On a 'B' only with OutputMode 2 or more; a model 'A' (default) never has output 2.
bool Output2(const Inputs& I) {
    switch (I.Model) {
    case ModelB: return I.OutputMode >= 2;
    case ModelC: return I.Out2Type < 2;
    case ModelG: return I.Option & OptionOutput2;
    default: return false;
    }
}
// On a 'C' both outputs must control and differ, e.g. types 0 and 1 show it, 0 and 0 hide it; 'A'
// and 'B' follow Output2, so an 'A' never shows it.
bool DeadBand(const Inputs& I) {
    switch (I.Model) {
    case ModelC: return I.Out1Type < 2 && I.Out2Type < 2 && I.Out1Type != I.Out2Type;
    case ModelG: return I.Option & OptionDeadBand;
    default: return Output2(I);
    }
}

// Order does not matter: each group is shown or hidden on its own.
const Group Groups[] = {
    {{"ALM1MLb", "ALM1Mode", "UP1LLb", "UpLimit1", "DN1LLb", "DnLimit1"},
     {"ALMX1MLb", "ALMX1Mode", "UPX1LLb", "UpLimitX1", "DNX1LLb", "DnLimitX1", "DLX1LLb", "DLSetX1"},
     Alarm1},
    {{"ALM2MLb", "ALM2Mode", "UP2LLb", "UpLimit2", "DN2LLb", "DnLimit2"},
     {"ALMX2MLb", "ALMX2Mode", "UPX2LLb", "UpLimitX2", "DNX2LLb", "DnLimitX2", "DLX2LLb", "DLSetX2"},
     Alarm2},
    {{"ALM3MLb", "ALM3Mode", "UP3LLb", "UpLimit3", "DN3LLb", "DnLimit3"},
     {"ALMX3MLb", "ALMX3Mode", "UPX3LLb", "UpLimitX3", "DNX3LLb", "DnLimitX3", "DLX3LLb", "DLSetX3"},
     Alarm3},
    {{"SAlmLb", "SALMode"}, {"SAlmLb", "SALMode"}, SpecialAlarm},
    {{"PointerLb", "Pointer"}, {"PointerLb", "Pointer"}, DecimalPointGroup},
    {{"CPeriod1Lb", "HCPeriod1", "HCPeriodPID1", "PERIOD1Lb", "OUTQ1", "OUTQ1Lb", "Hyst1", "Hyst1Lb"},
     {"CPeriod1Lb", "HCPeriod1", "HCPeriodPID1", "PERIOD1Lb", "OUTQ1", "OUTQ1Lb", "Hyst1", "Hyst1Lb"},
     Output1},
    {{"CPeriod2Lb", "HCPeriod2", "HCPeriodPID2", "PERIOD2Lb", "OUTQ2", "OUTQ2Lb", "Hyst2", "Hyst2Lb"},
     {"CPeriod2Lb", "HCPeriod2", "HCPeriodPID2", "PERIOD2Lb", "OUTQ2", "OUTQ2Lb", "Hyst2", "Hyst2Lb"},
     Output2},
    {{"DeadBand1", "DeadLb1", "DeadBand2", "DeadLb2", "Coeff", "CoeffLb"},
     {"DeadBand1", "DeadLb1", "DeadBand2", "DeadLb2", "Coeff", "CoeffLb"},
     DeadBand},
};

// A model 'C' below "Read All, SV,AT" shows no parameter values.
constexpr std::string_view LockedLists[] = {"AT",       "ATX",      "InputA",  "InputB",    "InputG",  "Unit",
                               "Pointer",  "CtrlSet",  "CtrlPVSetX", "RunStop", "RunStopX", "HeatCool",
                               "HeatCoolX", "Out1Sel", "Out2Sel"};
// Texts emptied while a model 'C' is locked.
constexpr std::string_view LockedTexts[] = {"PVTune",   "ALM1Mode", "ALM2Mode", "ALM3Mode", "UpLimit1", "DnLimit1",
                               "UpLimit2", "DnLimit2", "UpLimit3", "DnLimit3", "SALMode",  "OUTQ1",
                               "OUTQ2",    "CurrHi",   "CurrLo",   "Hyst1",    "Hyst2",    "HCPeriod1",
                               "HCPeriod2", "DeadBand1", "DeadBand2", "Pb",     "Ti",       "Td",
                               "HCPeriodPID1", "HCPeriodPID2", "IOffset", "Coeff", "RangeHi", "RangeLo"};
// Model 'G' controls that follow the lock.
constexpr std::string_view LockedG[] = {"ATX",       "AlmXBox",   "AddFuncPL",     "CtrlPVSetX",  "RunStopX",  "HeatCoolX",
                           "LockStatusX", "CtrlSVSetX", "TuneModeX", "StartPatternX", "StartStepX"};
// Enabled only when ApplySecurityLock finds the controller open.
constexpr std::string_view LockedBoxes[] = {"AdjustBox", "AlmBox", "ManuBox", "OnOffBox", "PIDBox", "TempBox"};
// Only model 'G' has PID sets and fuzzy control.
constexpr std::string_view PidSetControls[] = {"PIDitemLb", "PIDitemX", "PidSVLb", "PidSV",
                                  "FuzzyGainLb", "FuzzyGain", "FuzzyDeadbandLb", "FuzzyDeadband"};
// The calibration controls; the second set is not on a model 'A'.
constexpr std::string_view AdjustControls[] = {"OutType1LB", "OutputType1", "RTDOfsLb", "RTDOfs", "RTDGainLb", "RTDGain", "TCOfsLb",
                                  "TCOfs",      "TCGainLb",    "TCGain",   "ColdJLb", "ColdJ",   "ClearBt1",  "ClearBt2"};
// Shown with AdjustControls, but only on models other than 'A'.
constexpr std::string_view AdjustControlsNotA[] = {"OutputType2", "OutType2LB", "mVOfs", "mVOfsLb", "mVGain", "mVGainLb"};

// Controls of one model only that share a place with the others' controls:
// model 'G''s PV filter, the other models' output tuning, model 'C''s
// output assignments.
constexpr std::string_view PvFilterRow[] = {"PVFilterLb", "PVFilterRange", "PVFilter"};
// Hidden on model 'G', where PvFilterRow shows instead.
constexpr std::string_view OutputTuning[] = {"CurrLb", "CurrHi", "CurrLo"};
// Shown only on model 'C'.
constexpr std::string_view OutputAssignments[] = {"Out1Sel", "Out2Sel"};
// Model 'G''s edits whose length the user may type is limited.
constexpr std::string_view LimitedEditsG[] = {"SV", "PidSV", "RangeHi", "RangeLo", "RemoteTop", "RemoteBottom"};
// Typed lengths for LimitedEditsG.
constexpr int NarrowEdit = 5, WideEdit = 6;
// Device decimal-point setting that gives WideEdit.
constexpr uint16_t WidePoint = 3;

// The page's bit panels and its captions that follow the controller.
constexpr std::string_view AlarmOptionPanels[] = {"SbyPL", "InvPL", "HoldPL", "PeakPL"};
constexpr std::string_view OtherBitPanels[] = {"Exec8PL", "Exec9PL", "Exec10PL", "Exec11PL", "Exec12PL",
                                               "Out1InvPL", "Out2InvPL"};
// Texts of the page that are no parameter of the write tables.
constexpr std::string_view ShownValues[] = {"UV", "ColdShow", "ColdmVShow"};

uint8_t SelectedModel(const MonitorState& S) { return ModelOf(S, S.SelectedSlot); }

// Models other than 'A' share one panel picture and lamp places.
PanelChanges LayoutCommon(bool ModelGLists, const char* InputList) {
    // Picks picture ImeB1, shows the third alarm and output 2 lamps, moves the lamps by their
    // Shift, then brings the model's input list and alarm and control boxes to the front; model
    // 'G' gets the X boxes.
    PanelChanges out;
    out.Pick("ImeB1");
    out.Show("ALM3LED", true);
    out.Show("O2LED", true);
    for (const auto& lamp : MovedLamps) out.ShiftLeft(lamp.Name, lamp.Shift);
    out.Front(InputList);
    out.Front(ModelGLists ? "AlmXBox" : "AlmBox");
    out.Front(ModelGLists ? "CtrlXBox" : "CtrlBox");
    return out;
}
}  // namespace

// Output types 2 and 3 set no bit. For example Out1 1 and Out2 1 give 1|2 = 3, and Out1 2 with
// Out2 1 give 2.
uint16_t OutputModeC(uint32_t Out1, uint32_t Out2) {
    uint16_t mode = 0;
    if (Out1 < 2) mode |= static_cast<uint16_t>(Out1);
    if (Out2 < 2) mode |= static_cast<uint16_t>(2 * Out2);
    return mode;
}

// Counterpart of LayoutCommon: picture ImeA1, both extra lamps hidden, a shift of 0 for each moved
// lamp, and the plain input list and boxes in front.
PanelChanges LayoutModelA(MonitorState&) {
    PanelChanges out;
    out.Pick("ImeA1");
    out.Show("ALM3LED", false);
    out.Show("O2LED", false);
    for (const auto& lamp : MovedLamps) out.ShiftLeft(lamp.Name, 0);
    out.Front("InputA");
    out.Front("AlmBox");
    out.Front("CtrlBox");
    return out;
}

PanelChanges LayoutModelB(MonitorState&) { return LayoutCommon(false, "InputB"); }

PanelChanges LayoutModelC(MonitorState& S) {
    // Runs before the common layout, for the selected slot.
    StartDecimalPointC(S, S.SelectedSlot);
    return LayoutCommon(false, "InputB");
}

PanelChanges LayoutModelG(MonitorState& S) {
    // The option word the routine starts from, with all eight items.
    S.OptionWordSeen = OptionWordAtLayout;
    return LayoutCommon(true, "InputG");
}

// A model not listed gets no layout routine, but the model-dependent rows, typed lengths and
// status panel below still apply.
PanelChanges ApplyModelLayout(MonitorState& S) {
    PanelChanges out;
    const uint8_t model = SelectedModel(S);
    switch (model) {
    case ModelA: out = LayoutModelA(S); break;
    case ModelB: out = LayoutModelB(S); break;
    case ModelC: out = LayoutModelC(S); break;
    case ModelG: out = LayoutModelG(S); break;
    default: break;
    }
    // On a model 'G' this step leaves the PID set controls unchanged.
    if (model != ModelG) out.ShowAll(PidSetControls, false);
    out.ShowAll(PvFilterRow, model == ModelG);
    out.ShowAll(OutputTuning, model != ModelG);
    out.ShowAll(OutputAssignments, model == ModelC);
    // Reads Mirror.DecimalPoint; in ApplyWholeLayout, ClearParameterPage has just reset the
    // Mirror.
    out.Append(TypedLengths(model, S.Mirror.DecimalPoint));
    out.Append(ShowStatusPanel(S, S.SelectedSlot));
    return out;
}

PanelChanges TypedLengths(uint8_t Model, uint16_t DevicePoint) {
    PanelChanges out;
    // Model 'G' with point 3 gives 6, with any other point 5; other models get 0, meaning no
    // limit.
    const int length = Model != ModelG ? 0 : DevicePoint == WidePoint ? WideEdit : NarrowEdit;
    for (std::string_view edit : LimitedEditsG) out.TypedLength(edit, length);
    return out;
}

PanelChanges ClearParameterPage(MonitorState& S) {
    // The mirror is reset before anything that reads it later.
    S.Mirror = ParameterMirror{};
    PanelChanges out = EmptyFrontPanel();
    for (std::string_view edit : WriteEditNames()) out.Text(edit, {});
    for (std::string_view text : ShownValues) out.Text(text, {});
    for (std::string_view list : WriteListNames()) out.Index(list, -1);
    // Three alarms times four panels gives twelve names such as "ALMX2HoldPL", all set to the
    // clear-bit colour.
    for (int alarm = 1; alarm <= 3; ++alarm)
        for (std::string_view panel : AlarmOptionPanels)
            out.Colour("ALMX" + std::to_string(alarm) + std::string(panel), ColourButtonFace);
    for (std::string_view panel : OtherBitPanels) out.Colour(panel, ColourButtonFace);
    out.Text("FWVersion", FirmwareCaption());
    out.Text("PidSVLb", CaptionPidSv);
    out.Text("ATXLb", CaptionAutoTuning);
    // The control method's box as before any page was read.
    out.Front("PIDBox");
    out.ShowAll(Names{"ATLb", "AT"}, true);
    out.Show("DTXTunePL", false);
    return out;
}

PanelChanges ApplyWholeLayout(MonitorState& S, const std::string& PassEdit) {
    // Clearing first makes any value kept from the previous controller get emptied before the new
    // layout is drawn.
    PanelChanges out = ClearParameterPage(S);
    out.Append(ApplyModelLayout(S));
    // Visibility and lock need a slot's arrays; without a slot the model panels are only hidden.
    if (IsSlot(S.SelectedSlot)) {
        out.Append(ApplyParameterVisibility(S, PassEdit));
        out.Append(ApplySecurityLock(S));
    } else {
        out.Show("SecurityPL", false);
        out.Show("AddFuncPL", false);
    }
    // Passes the current flag again, so the calibration controls that are not on a model 'A'
    // follow the new model.
    out.Append(ShowAdjustControls(S, S.AdjustShown));
    return out;
}

PanelChanges ApplyParameterVisibility(MonitorState& S, const std::string& PassEdit) {
    PanelChanges out;
    const int slot = S.SelectedSlot;
    if (!IsSlot(slot)) return out;
    // The snapshot the Groups predicates read.
    const Inputs in{S.ModelLetter[slot], S.Out1Type[slot], S.Out2Type[slot], S.OutputMode[slot], S.OptionWord[slot]};
    const bool g = in.Model == ModelG;
    for (const Group& group : Groups) out.ShowAll(g ? group.ModelG : group.Plain, group.Shown(in));
    // Records whether alarm 3 is offered, from the same snapshot.
    S.Alarm3Shown = Alarm3(in);

    // Service mode when the hidden code field holds the service code.
    const bool serviceCode = PassEdit == ServiceCode();
    out.Enable("RampSoakprogram1", in.Model != ModelA);
    // A model 'C' whose state has bit 0 or 1 set is locked at this level, e.g. state 2 (PV,SV);
    // state 4 or 8 is not.
    const bool lockedLevel = in.Model == ModelC && (S.SecurityState[slot] & (StateAllLock | StatePvSv));
    if (lockedLevel) out.Enable("RampSoakprogram1", false);
    out.Enable("UPLOAD1", !lockedLevel);

    out.Show("PVTuneLb", !g);
    out.Show("PVTune", !g);
    // Model 'G' uses its own PV tune and gain controls in place of PVTune.
    out.ShowAll(Names{"PVTuneXLb", "PVTuneX", "PVGainX"}, g);
    switch (in.Model) {
    case ModelA:
    case ModelB:
        out.Show("SecurityPL", false);
        out.Show("AddFuncPL", false);
        out.Text("HeatCoolLb", MsgHeatCool);
        out.Text("ComWLb", MsgComWrite);
        out.Show("ComWrite", true);
        out.Show("HeatCool", true);
        break;
    case ModelG:
        // In service mode a model 'G' hides its option panel.
        out.Show("AddFuncPL", !serviceCode);
        out.Show("SecurityPL", false);
        out.Text("HeatCoolXLb", MsgHeatCool);
        out.Text("ComWXLb", MsgComWrite);
        out.Show("ComWriteX", true);
        out.Show("HeatCoolX", true);
        break;
    case ModelC:
        // In service mode the security panel stays as the code field left
        // it; in the PV RECORD view the trend stands in its place.
        if (!serviceCode && !S.Trend.TrendShown) out.Show("SecurityPL", true);
        out.Show("AddFuncPL", false);
        out.Text("HeatCoolLb", MsgOut1);
        out.Text("ComWLb", MsgOut2);
        out.Show("ComWrite", false);
        out.Show("HeatCool", false);
        // The level and key lists follow only on model 'C'.
        out.Append(ShowSecurityState(S));
        break;
    default: break;
    }
    return out;
}

PanelChanges ApplySecurityLock(const MonitorState& S) {
    PanelChanges out;
    const int slot = S.SelectedSlot;
    if (!IsSlot(slot)) return out;
    const uint8_t model = S.ModelLetter[slot];
    bool open = false;
    if (model == ModelC) {
        const int state = S.SecurityState[slot];
        out.Enable("CtrlBox", true);
        // Only "Unlock All" (state 8) opens the boxes on a 'C'.
        open = state == StateUnlockAll;
        // States 0-3 are locked. State 2 still lets SV be edited and shows LockNotSv; states 0, 1
        // and 3 show LockAll. Every listed value is emptied.
        if (state < SecurityUnlockedState) {
            out.Enable("AT", false);
            out.Enable("SV", state == StatePvSv);
            out.Index("LockStatus", state == StatePvSv ? LockNotSv : LockAll);
            for (std::string_view name : LockedLists) out.Index(name, -1);
            for (std::string_view name : LockedTexts) out.Text(name, {});
        } else {
            out.Enable("AT", true);
            out.Enable("SV", true);
            // "None" also where tenths are shown rounded for want of a point.
            out.Index("Pointer", S.DecimalPoint[slot] == TenthsRounded ? 0 : S.DecimalPoint[slot]);
        }
    } else {
        // Other models open only when EditAllowed is exactly 1.
        open = S.EditAllowed[slot] == 1;
        if (model == ModelG) {
            // On a 'G' its own controls follow the lock, and only CtrlXBox is enabled.
            for (std::string_view name : LockedG) out.Enable(name, open);
            out.Enable("CtrlBox", false);
            out.Enable("CtrlXBox", true);
        } else {
            out.Enable("AT", open);
            out.Enable("CtrlBox", true);
            out.Enable("CtrlXBox", false);
        }
        out.Enable("SV", open);
    }
    // The common boxes follow the same result on every model.
    for (std::string_view name : LockedBoxes) out.Enable(name, open);
    return out;
}

PanelChanges ShowSecurityState(MonitorState& S) {
    PanelChanges out;
    const int slot = S.SelectedSlot;
    if (!IsSlot(slot)) return out;
    const int keys = S.SecurityKeys[slot], state = S.SecurityState[slot];
    // The level list can be used only once some key bit is set.
    out.Enable("SLevel", keys != 0);
    // A level or key change is being chosen or entered, or is on its way:
    // the user's choice stays.
    if (S.KeyChoiceHeld || S.SecurityWrite || S.SecurityLevelPicked >= 0) return out;
    // The lowest set bit wins: bit 0 gives 3, bit 1 gives 2, bit 2 gives 1, and anything else
    // gives 0, e.g. state 3 gives 3 and state 8 gives 0.
    out.Index("SLevel", (state & 1) ? 3 : (state & 2) ? 2 : (state & 4) ? 1 : 0);
    // Key bits 0-2 go to Pass1-3 and KeyStateShown, e.g. keys 5 give 1, 0, 1.
    for (int key = 0; key < 3; ++key) {
        S.KeyStateShown[key] = static_cast<uint8_t>(keys >> key & 1);
        out.Index("Pass" + std::to_string(key + 1), S.KeyStateShown[key]);
    }
    return out;
}

PanelChanges ShowAdjustControls(MonitorState& S, bool Show) {
    PanelChanges out;
    // Recorded so that ApplyWholeLayout shows the same state again.
    S.AdjustShown = Show;
    out.ShowAll(AdjustControls, Show);
    out.ShowAll(AdjustControlsNotA, Show && SelectedModel(S) != ModelA);
    return out;
}
