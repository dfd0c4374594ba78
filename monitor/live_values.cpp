/*
 * Turns each poll answer in RxWords into the polled slot's values, choosing the decoder by
 * PollStage. It collects the display changes for that slot's row and, when the slot is selected,
 * for the front panel. Stages 4 and 6 pass their status byte and refresh word to a common step,
 * which asks for a page refresh and redraws the status lamps only when the byte changes. Change
 * words of the selected slot are compared with the stored ones, and any difference sets
 * RefreshPage. Stage 7 can report that the password dialog is due for a model 'C' security level.
 */
#include "monitor/live_values.h"

#include <cstdio>
#include <string>

#include "app/message_strings.h"
#include "monitor/model_g_pages.h"
#include "monitor/model_layouts.h"
#include "monitor/scaled_value.h"

namespace {
// The status byte in the common layout.
constexpr uint8_t StAlarm3 = 0x01, StAlarm2 = 0x02, StUnitC = 0x04, StUnitF = 0x08, StAlarm1 = 0x10,
                  StOutput2 = 0x20, StOutput1 = 0x40, StAutoTuning = 0x80;
// A PV word whose high byte is this is the input's state, not a value.
constexpr uint16_t SensorStatusMark = 0x80;
// Stage 2 of models 'B' and 'G': the edit-allowed and program bits.
constexpr uint32_t EditAllowedBit = 0x01, ProgramBit = 0x20;
// The refresh word's bit that stays set while the parameters are unchanged.
constexpr uint32_t UnchangedBit = 0x01, UnchangedBitG = 0x80;
// Model 'C' output type that is an alarm.
constexpr uint16_t OutputTypeAlarm = 2;
// Model 'G': option word bit of output 1's gauge; firmware that has alarm 3.
constexpr uint16_t OptionGauge1 = 0x04;
constexpr uint16_t Alarm3FirmwareG = 0x0170;
// Base font sizes, in points at the design height.
constexpr int PvFont = 10, PvStatusFont = 8, PanelFont = 26, PanelStatusFont = 14, ProgramTimeFont = 24;

// The two colours an output takes are its gauge bar colour and its label text colour; cooling
// outputs use the blue pair and heating outputs the red pair.
struct OutputLook {
    uint32_t Gauge, Label;
};
constexpr OutputLook Heating{ColourFuchsia, ColourRed}, Cooling{ColourSkyBlue, ColourBlue};

bool Selected(const MonitorState& S, int Slot) { return Slot == S.SelectedSlot; }

// Only the last two digits are kept, zero-padded: 7 gives "07" and 125 gives "25".
std::string TwoDigits(uint32_t V) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", V % 100);
    return text;
}

// A change word of the selected slot that differs asks for the page again.
void NoteChange(MonitorState& S, uint16_t& Stored, uint32_t Word) {
    // Only the low 16 bits are compared and stored. An equal word leaves RefreshPage as it is, so
    // this function only sets the flag and never clears it.
    if (Stored == (Word & 0xFFFF)) return;
    Stored = static_cast<uint16_t>(Word);
    S.RefreshPage = true;
}

// Stage 2 stores words that depend on the model. Model 'A' gets its input value and sensor status,
// and models 'B' and 'G' get their output mode and the two bits of word 0. Model 'C' gets its
// output types unless its security lock is on.
void Stage2(MonitorState& S, int Slot, PanelChanges& Out) {
    const auto& w = S.RxWords;
    switch (S.ModelLetter[Slot]) {
    case ModelA:
        S.InputValue[Slot] = static_cast<uint16_t>(w[0]);
        S.SensorStatus[Slot] = static_cast<uint16_t>(w[3]);
        if (Selected(S, Slot)) NoteChange(S, S.ParamChangeWord[Slot], w[1]);
        break;
    case ModelB:
    case ModelG:
        S.OutputMode[Slot] = static_cast<uint16_t>(w[3]);
        S.EditAllowed[Slot] = (w[0] & EditAllowedBit) ? 1 : 0;
        S.ProgramFlag[Slot] = (w[0] & ProgramBit) ? 1 : 0;
        // Any model 'G' slot enables the menu level/hide control. The ramp/soak program control
        // follows the edit-allowed bit only for the selected slot.
        if (S.ModelLetter[Slot] == ModelG) Out.Enable("MenuLevelHide", true);
        if (Selected(S, Slot)) Out.Enable("RampSoakprogram1", S.EditAllowed[Slot] == 1);
        break;
    case ModelC:
        if (LockedC(S, Slot)) break;
        S.Out1Type[Slot] = static_cast<uint16_t>(w[0]);
        S.Out2Type[Slot] = static_cast<uint16_t>(w[5]);
        S.OutputMode[Slot] = OutputModeC(w[0], w[5]);
        break;
    default: break;
    }
}

// Serves stages 3 and 5. A locked model 'C' keeps its old output levels and drawing, but its PV
// and SV are still taken and shown. Model 'A' takes its output level from stages 4 and 6 instead.
void Stage3(MonitorState& S, int Slot, PanelChanges& Out) {
    const auto& w = S.RxWords;
    if (!LockedC(S, Slot)) {
        if (S.ModelLetter[Slot] != ModelA) {
            S.Out1Level[Slot] = static_cast<uint16_t>(w[2]);
            S.Out2Level[Slot] = static_cast<uint16_t>(w[3]);
        }
        Out.Append(ShowOutputsAndAlarms(S, Slot));
    }
    S.SlotPV[Slot] = static_cast<uint16_t>(w[0]);
    S.SlotSV[Slot] = static_cast<uint16_t>(w[1]);
    Out.Append(ShowPvSv(S, Slot));
}

// Stages 4 and 6 give the status byte and the refresh word.
struct StatusWords {
    uint32_t Status, Refresh;
};

// A locked model 'C' passes on only its status word, with 0 for the refresh word. Model 'A' lays
// out its fields differently and scales the output level by ten: a word of 57 is stored as 570.
StatusWords Stage4(MonitorState& S, int Slot) {
    const auto& w = S.RxWords;
    if (LockedC(S, Slot)) {
        S.ProgramFlag[Slot] = 0;
        return {w[0], 0};
    }
    if (S.ModelLetter[Slot] == ModelA) {
        S.OutputMode[Slot] = static_cast<uint16_t>(w[0]);
        if (Selected(S, Slot)) NoteChange(S, S.ParamChangeWord2[Slot], w[1]);
        S.EditAllowed[Slot] = static_cast<uint16_t>(w[2]);
        S.FirmwareVersion[Slot] = static_cast<uint16_t>(w[3]);
        S.Out1Level[Slot] = static_cast<uint16_t>(10 * w[6]);
        S.ColdJunction[Slot] = static_cast<uint16_t>(w[7]);
        S.ProgramFlag[Slot] = 0;
        return {w[4], w[5]};
    }
    S.FirmwareVersion[Slot] = static_cast<uint16_t>(w[2]);
    S.ProgramFlag[Slot] = static_cast<uint16_t>(w[3]);
    S.ProgramSV[Slot] = static_cast<uint16_t>(w[4]);
    S.ColdJunction[Slot] = static_cast<uint16_t>(w[6]);
    S.InputValue[Slot] = static_cast<uint16_t>(w[7]);
    return {w[0], w[1]};
}

// The status is in word 0 for model 'A' and for a locked model 'C', and in word 5 for the others.
// Only the selected slot's change words are checked.
StatusWords Stage6(MonitorState& S, int Slot) {
    const auto& w = S.RxWords;
    if (LockedC(S, Slot)) return {w[0], 0};
    if (S.ModelLetter[Slot] == ModelA) {
        S.Out1Level[Slot] = static_cast<uint16_t>(10 * w[2]);
        return {w[0], w[1]};
    }
    if (Selected(S, Slot)) {
        NoteChange(S, S.ParamChangeWord[Slot], w[4]);
        NoteChange(S, S.ParamChangeWord2[Slot], w[0]);
    }
    // Model 'C' reads six words and has no refresh word.
    return {w[5], S.ModelLetter[Slot] == ModelC ? 0 : w[6]};
}

// A refresh word whose unchanged bit is clear (0x01, or 0x80 for model 'G') asks for the selected
// slot's page to be read again. Model 'C' is excluded from this check and never asks here.
void AfterStatus(MonitorState& S, int Slot, StatusWords Words, PanelChanges& Out) {
    const uint8_t model = S.ModelLetter[Slot];
    // Only a model 'G' reads its cold junction in millivolts (stage 7): a
    // slot's earlier controller leaves none behind.
    if (model != ModelG) S.ColdJunctionMv[Slot] = 0;
    if (Selected(S, Slot)) {
        if (model != ModelC && !(Words.Refresh & (model == ModelG ? UnchangedBitG : UnchangedBit)))
            S.RefreshPage = true;
        if (!LockedC(S, Slot)) {
            Out.Text("UV", std::to_string(S.InputValue[Slot]));
            Out.Text("ColdShow", FormatScaledValue(S.ColdJunction[Slot], 1));
            Out.Text("ColdmVShow", FormatScaledValue(S.ColdJunctionMv[Slot], 1));
        }
    }
    const auto status = static_cast<uint8_t>(Words.Status);
    // The lamps and the auto-tuning state are redrawn only when the status byte differs from the
    // one stored, so an unchanged byte produces no panel changes.
    if (status == S.StatusByte[Slot]) return;
    S.StatusByte[Slot] = status;
    // StatusByte keeps the raw byte. The model 'A' remap is applied here and again in
    // ShowStatusLeds.
    const uint8_t common = model == ModelA ? CommonStatusLayout(status) : status;
    S.AutoTuneState[Slot] = (common & StAutoTuning) ? 1 : 0;
    Out.Append(ShowStatusLeds(S, Slot));
}

// Model 'C': the level the user picked against the controller's state.
bool CheckSecurityLevel(MonitorState& S, int Slot, int Level) {
    // Levels 0-2 need the key bit of that level and a state other than the level's own. With Level
    // 1, state 8 and keys 0b010, PasswordRegister becomes SecurityLevelRegister + 1 and true asks
    // for the dialog. A level already in force, or one without its key, asks for nothing.
    const int state = S.SecurityState[Slot], keys = S.SecurityKeys[Slot];
    // Unlock All, "Read All, SV,AT", "PV,SV": their state and key bit.
    constexpr int levelState[] = {8, 4, 2};
    if (Level >= 0 && Level < 3 && state != levelState[Level] && (keys & (1 << Level))) {
        S.PasswordRegister = SecurityLevelRegister + Level;
        return true;
    }
    // Level 3 queues a write instead of asking for a password, and does so only when the state is
    // not already 1 and at least one key bit is set.
    if (Level == 3 && state != 1 && keys != 0) {
        // "All Lock" takes any key: the exchange count serves.
        S.WriteRegister = SecurityLevelRegister;
        S.WriteValue = static_cast<int>(S.ExecCount[Slot] & 0xFFFF);
        S.WritePending = true;
        S.SecurityWrite = true;
    }
    return false;
}

bool Stage7(MonitorState& S, int Slot, PanelChanges& Out) {
    const auto& w = S.RxWords;
    bool ask = false;
    switch (S.ModelLetter[Slot]) {
    case ModelC:
        TakeSecurityWord(S, Slot, w[0]);
        // Only a level the user picked is asked of the controller, once.
        if (Selected(S, Slot) && S.SecurityLevelPicked >= 0) {
            ask = CheckSecurityLevel(S, Slot, S.SecurityLevelPicked);
            S.SecurityLevelPicked = -1;
        }
        Out.Append(ShowSecurityState(S));
        break;
    case ModelG: {
        // The peak values belong to the selected controller's page.
        static constexpr const char* peaks[] = {"PeakHX1", "PeakLX1", "PeakHX2", "PeakLX2", "PeakHX3", "PeakLX3"};
        if (Selected(S, Slot))
            for (int i = 0; i < 6; ++i) Out.Text(peaks[i], FormatScaledValue(w[i], 1));
        // AfterStatus shows the millivolt cold junction stored here, and resets it to 0 for every
        // other model.
        S.ColdJunctionMv[Slot] = static_cast<uint16_t>(w[6]);
        break;
    }
    default: break;
    }
    return ask;
}

void Stage8(MonitorState& S, int Slot, PanelChanges& Out) {
    const auto& w = S.RxWords;
    std::string text;
    // Word 0 picks what the SV field shows: 0 a pattern-step text from words 4 and 2, 1 the set
    // value, 2 a time. Any other value leaves the text empty. Trace of case 2: w[2]=125 and
    // w[1]=3725 give 125/60=2, 3725%3600/60=2 and 3725%60=5, so the text is "02:02:05".
    switch (w[0]) {
    case 0: text = "0" + std::to_string(w[4] & 0xFFFF) + "-" + TwoDigits(w[2]); break;
    case 1:
        // In service mode the selected slot shows its program SV from stage 4 instead of the
        // polled SV.
        text = FormatScaledValue(S.ServiceMode && Selected(S, Slot) ? S.ProgramSV[Slot] : S.SlotSV[Slot],
                                 S.DecimalPoint[Slot]);
        break;
    case 2:
        text = TwoDigits((w[2] & 0xFFFF) / 60) + ":" + TwoDigits((w[1] & 0xFFFF) % 3600 / 60) + ":" +
               TwoDigits((w[1] & 0xFFFF) % 60);
        break;
    default: break;
    }
    Out.Text(SlotName("SV", Slot), text);
    // Only the selected slot also drives the front panel. There the program display replaces the
    // SV field, and word 0 selects the program display's page.
    if (!Selected(S, Slot)) return;
    Out.Text("SVDisp", text);
    Out.FontSize("SVDisp", w[0] == 2 ? ProgramTimeFont : PanelFont);
    Out.Show("SV", false);
    Out.Show("ProgDisp", true);
    Out.Index("ProgDisp", static_cast<int>(w[0] & 0xFFFF));
}

void Stage9(MonitorState& S, int Slot, PanelChanges& Out) {
    const auto& w = S.RxWords;
    S.CT1Value[Slot] = static_cast<uint16_t>(w[0]);
    S.CT2Value[Slot] = static_cast<uint16_t>(w[1]);
    // Bits 0-2 of word 7 light the three event lamps red; a clear bit leaves a lamp silver.
    for (int e = 0; e < 3; ++e)
        Out.Colour(SlotName("EV" + std::to_string(e + 1) + "LED", Slot), (w[7] >> e & 1) ? ColourRed : ColourSilver);
    Out.Text(SlotName("CT1Dev", Slot), "CT1= " + FormatScaledValue(w[0], 1) + " A");
    Out.Text(SlotName("CT2Dev", Slot), "CT2= " + FormatScaledValue(w[1], 1) + " A");
}

void Stage10(MonitorState& S, int Slot, PanelChanges& Out) {
    S.RemoteValue[Slot] = static_cast<uint16_t>(S.RxWords[0]);
    // "0~20mA" and "4~20mA" are currents, the others voltages.
    const char* unit = S.RemoteType[Slot] < 2 ? "mA" : "V";
    Out.Text(SlotName("RemoteDev", Slot), "Rm= " + FormatScaledValue(S.RxWords[0], 3) + unit);
}
}  // namespace

const char* SensorStatusText(uint16_t Status) {
    // Only the low four bits choose the text, so 0x8003 gives MsgNoConnect. Codes 0 and 8-15 give
    // an empty text.
    switch (Status & 0x0F) {
    case 1:
    case 2: return MsgWaiting;
    case 3: return MsgNoConnect;
    case 4:
    case 6: return MsgInputError;
    case 5: return MsgOverRange;
    case 7: return MsgMemoryFail;
    default: return "";
    }
}

uint8_t CommonStatusLayout(uint8_t S) {
    // Bits 0x01, 0x20, 0x40 and 0x80 pass through, and the alarm and unit bits are rebuilt from
    // their model 'A' positions. Trace: 0x30 keeps 0x20, adds 0x02 for its 0x10 and 0x10 for its
    // 0x20, giving 0x32.
    uint8_t out = S & static_cast<uint8_t>(~(StAlarm2 | StUnitC | StUnitF | StAlarm1));
    if (S & 0x10) out |= StAlarm2;
    if (S & 0x20) out |= StAlarm1;
    if (S & 0x08) out |= StUnitC;
    if (S & 0x04) out |= StUnitF;
    return out;
}

PanelChanges ShowPvSv(MonitorState& S, int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // Models other than 'A' carry the sensor state in the PV itself. A high byte of 0x80, as in
    // 0x8005, makes the PV the status and shows the over-range text; any other PV clears the
    // status. Model 'A' keeps the status word from stage 2.
    if (S.ModelLetter[Slot] != ModelA)
        S.SensorStatus[Slot] = (S.SlotPV[Slot] >> 8) == SensorStatusMark ? S.SlotPV[Slot] : 0;
    const bool sensor = S.SensorStatus[Slot] != 0;
    const std::string pv =
        sensor ? std::string(SensorStatusText(S.SensorStatus[Slot])) : FormatScaledValue(S.SlotPV[Slot], S.DecimalPoint[Slot]);
    const std::string sv = FormatScaledValue(S.SlotSV[Slot], S.DecimalPoint[Slot]);
    // While a program runs, the SV text is left to stage 8.
    const bool program = S.ProgramFlag[Slot] != 0;
    out.Text(SlotName("PV", Slot), pv);
    out.FontSize(SlotName("PV", Slot), sensor ? PvStatusFont : PvFont);
    if (!program) out.Text(SlotName("SV", Slot), sv);
    if (!Selected(S, Slot)) return out;
    out.Text("PVDisp", pv);
    out.FontSize("PVDisp", sensor ? PanelStatusFont : PanelFont);
    // Status texts are centred in a smaller font, and numbers are right-aligned.
    out.Align("PVDisp", sensor ? PanelAlign::Centre : PanelAlign::Right);
    if (program) return out;
    out.Text("SVDisp", sv);
    out.FontSize("SVDisp", PanelFont);
    out.Show("ProgDisp", false);
    out.Show("SV", true);
    return out;
}

PanelChanges ShowOutputsAndAlarms(const MonitorState& S, int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // By default both gauges and alarms 1 and 2 are shown and alarm 3 is hidden. Each model then
    // turns off what its output mode or type leaves out.
    bool gauge1 = true, gauge2 = true, alarm1 = true, alarm2 = true, alarm3 = false;
    bool cool1 = false, cool2 = false;
    const uint16_t mode = S.OutputMode[Slot];
    switch (S.ModelLetter[Slot]) {
    // In model 'C', an output whose type is the alarm type loses its gauge; otherwise it loses the
    // alarm lamp of the same number. Any non-zero type draws the output as cooling.
    case ModelC:
        (S.Out1Type[Slot] == OutputTypeAlarm ? gauge1 : alarm1) = false;
        (S.Out2Type[Slot] == OutputTypeAlarm ? gauge2 : alarm2) = false;
        cool1 = S.Out1Type[Slot] != 0;
        cool2 = S.Out2Type[Slot] != 0;
        break;
    case ModelG:
        // In model 'G', output 1's gauge follows the option word. Modes above 3 drop output 2's
        // gauge, and alarm 3 shows for modes 4 and 5 when the firmware is at least
        // Alarm3FirmwareG. Mode bits 0 and 1 mark outputs 1 and 2 as cooling.
        gauge1 = (S.OptionWord[Slot] & OptionGauge1) != 0;
        if (mode > 3) {
            gauge2 = false;
            alarm3 = S.FirmwareVersion[Slot] >= Alarm3FirmwareG && mode < 6;
        }
        cool1 = mode & 1;
        cool2 = mode & 2;
        break;
    case ModelB:
        // Model 'B' modes 0 and 1 use output 2 as alarm 3. Output 2 is always drawn as the
        // opposite of output 1.
        if (mode < 2) {
            gauge2 = false;
            alarm3 = true;
        }
        cool1 = mode & 1;
        cool2 = !cool1;
        break;
    // Every other model, model 'A' among them, has no output 2 gauge and no alarm 3.
    default:
        gauge2 = false;
        cool1 = mode & 1;
        cool2 = !cool1;
        break;
    }
    const OutputLook look1 = cool1 ? Cooling : Heating, look2 = cool2 ? Cooling : Heating;
    const struct {
        const char *label, *lamp;
        bool on;
    } alarms[] = {{"ALM1LB", "ALM1LED", alarm1}, {"ALM2LB", "ALM2LED", alarm2}, {"ALM3LB", "ALM3LED", alarm3}};
    for (const auto& a : alarms) {
        out.Show(SlotName(a.label, Slot), a.on);
        out.Show(SlotName(a.lamp, Slot), a.on);
    }
    const struct {
        const char *label, *gauge, *panelLabel, *panelGauge;
        bool on;
        OutputLook look;
        uint16_t level;
    } outputs[] = {{"O1Lb", "OUT1", "O1Lb", "Out1Qty", gauge1, look1, S.Out1Level[Slot]},
                   {"O2Lb", "OUT2", "O2Lb", "Out2Qty", gauge2, look2, S.Out2Level[Slot]}};
    for (const auto& o : outputs) {
        const std::string label = SlotName(o.label, Slot), gauge = SlotName(o.gauge, Slot);
        out.Show(label, o.on);
        out.Show(gauge, o.on);
        if (o.on) {
            out.BarColour(gauge, o.look.Gauge);
            out.Level(gauge, o.level);
            out.TextColour(label, o.look.Label);
        }
        // Row controls are set for every slot, panel controls only for the selected one. A hidden
        // output keeps its old colour and level.
        if (!Selected(S, Slot)) continue;
        out.Show(o.panelLabel, o.on);
        out.Show(o.panelGauge, o.on);
        if (!o.on) continue;
        out.BarColour(o.panelGauge, o.look.Gauge);
        out.Level(o.panelGauge, o.level);
        out.TextColour(o.panelLabel, o.look.Label);
    }
    return out;
}

PanelChanges ShowStatusLeds(const MonitorState& S, int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // Row lamps turn silver when off and front-panel lamps turn grey. The unit label reads "EU"
    // when neither unit bit is set.
    const uint8_t status = S.ModelLetter[Slot] == ModelA ? CommonStatusLayout(S.StatusByte[Slot]) : S.StatusByte[Slot];
    const auto lit = [&](uint8_t Bit, uint32_t On, uint32_t Off) { return (status & Bit) ? On : Off; };
    out.Colour(SlotName("ALM1LED", Slot), lit(StAlarm1, ColourRed, ColourSilver));
    out.Colour(SlotName("ALM2LED", Slot), lit(StAlarm2, ColourRed, ColourSilver));
    out.Colour(SlotName("ALM3LED", Slot), lit(StAlarm3, ColourRed, ColourSilver));
    out.Text(SlotName("DegLb", Slot), (status & StUnitC) ? "C" : (status & StUnitF) ? "F" : "EU");
    if (!Selected(S, Slot)) return out;
    out.Colour("ALM1LED", lit(StAlarm1, ColourRed, ColourGrey));
    out.Colour("ALM2LED", lit(StAlarm2, ColourRed, ColourGrey));
    out.Colour("ALM3LED", lit(StAlarm3, ColourRed, ColourGrey));
    out.Colour("DegC", lit(StUnitC, ColourYellow, ColourGrey));
    out.Colour("DegF", lit(StUnitF, ColourYellow, ColourGrey));
    out.Colour("O1LED", lit(StOutput1, ColourGreen, ColourGrey));
    out.Colour("O2LED", lit(StOutput2, ColourGreen, ColourGrey));
    out.Colour("ATLED", lit(StAutoTuning, ColourGreen, ColourGrey));
    return out;
}

LiveOutcome DecodeMonitorValues(MonitorState& S) {
    LiveOutcome result;
    const int slot = S.PolledSlot;
    // An answer for a slot that no longer runs changes nothing.
    if (!SlotRuns(S, slot)) return result;
    PanelChanges& out = result.Changes;
    switch (S.PollStage) {
    case 2:
        // Whichever controller has come to the slot, its row shows no
        // other's status panel.
        out.Append(ShowStatusPanel(S, slot));
        Stage2(S, slot, out);
        break;
    // Stages 3 and 5 share a layout. Stages 9 and 10 are decoded only for model 'G', and stages
    // outside 2-10 change nothing here.
    case 3:
    case 5: Stage3(S, slot, out); break;
    case 4: AfterStatus(S, slot, Stage4(S, slot), out); break;
    case 6: AfterStatus(S, slot, Stage6(S, slot), out); break;
    case 7: result.AskPassword = Stage7(S, slot, out); break;
    case 8: Stage8(S, slot, out); break;
    case 9:
        if (S.ModelLetter[slot] == ModelG) Stage9(S, slot, out);
        break;
    case 10:
        if (S.ModelLetter[slot] == ModelG) Stage10(S, slot, out);
        break;
    default: break;
    }
    return result;
}
