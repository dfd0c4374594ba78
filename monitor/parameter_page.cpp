/*
 * Decodes the parameter page of the polled slot one poll stage at a time. Stages 15 to 19 each
 * take up to eight words from RxWords into the shared ParameterMirror and the slot's arrays in
 * MonitorState. Each also emits PanelChanges that set the page's lists, edits, colours and fronted
 * boxes, and any other stage goes to the model 'G' extension decoder. Stage 15 must run first for
 * a slot because it resets the mirror when the slot changes. Later stages reuse what earlier ones
 * stored, such as the alarm modes, Alarm2High/Low and the control method. For models other than
 * 'G', stage 19 marks the mirror Complete, which PageRead checks.
 */
#include "monitor/parameter_page.h"

#include <string>
#include <string_view>

#include "app/frame_helpers.h"
#include "app/message_strings.h"
#include "monitor/edit_values.h"
#include "monitor/model_g_pages.h"
#include "monitor/model_layouts.h"
#include "monitor/scaled_value.h"

namespace {
// Control methods.
constexpr uint16_t MethodPid = 0, MethodOnOff = 1, MethodManual = 2, MethodFuzzy = 3;
// Run/stop state 4 is shown as "Stop".
constexpr uint16_t RunStopHidden = 4;
// Model 'G' option word: analogue output 1 and 2 tuning are not offered.
constexpr uint16_t OptionNoTune1 = 1 << 0, OptionNoTune2 = (1 << 1) | (1 << 10), OptionNoSingleOutput = 1 << 3;
// Model 'G' execution bits: panels Exec8PL-Exec12PL, the slope unit.
constexpr int FirstExecBit = 8, LastExecBit = 12, SlopeUnitBit = 9;

// The model 'G' PID controls seen by the control method.
constexpr std::string_view PidTuning[] = {"TuneModeXLb", "TuneModeX"};
constexpr std::string_view PidSets[] = {"PIDitemLb", "PIDitemX", "PidSVLb", "PidSV"};
constexpr std::string_view Fuzzy[] = {"FuzzyGainLb", "FuzzyGain", "FuzzyDeadbandLb", "FuzzyDeadband"};

struct Page {
    MonitorState& S;
    const PanelReader& Panel;
    PanelChanges& Out;
    int Slot;
    uint8_t Model;

    uint16_t W(int I) const { return static_cast<uint16_t>(S.RxWords[I]); }
    bool G() const { return Model == ModelG; }
    // A numeric edit's value, shown and kept with its word.
    void Value(std::string_view Name, uint16_t Word, int Decimals, bool TimesTen = false) {
        ShowEditValue(S, Out, Slot, Name, {Word, Decimals, TimesTen});
    }
};

void Stage15(Page& P) {
    MonitorState& s = P.S;
    ParameterMirror& m = s.Mirror;
    if (m.Slot != P.Slot) {
        // The first page of this controller: nothing of another one stays.
        m = ParameterMirror{};
        m.Slot = static_cast<uint16_t>(P.Slot);
    }
    if (P.Model == ModelA) {
        const uint16_t v = P.W(0);
        m.LockCode = static_cast<uint16_t>(v / 15 + v % 10 / 2);
    } else {
        m.AlarmMode[0] = P.W(0);
        m.AlarmMode[1] = P.W(1);
        s.RunStopState[P.Slot] = P.W(3);
        m.Unit = P.W(4);
        s.ComWriteState[P.Slot] = P.W(6);
        // Model 'C' has neither a third alarm mode nor a decimal point on this page, so words 2
        // and 5 go unread.
        if (P.Model != ModelC) {
            m.AlarmMode[2] = P.W(2);
            P.Out.Index(P.G() ? "ALMX3Mode" : "ALM3Mode", m.AlarmMode[2]);
            m.DecimalPoint = P.W(5);
            P.Out.Index("Pointer", m.DecimalPoint);
            s.DecimalPoint[P.Slot] = m.DecimalPoint;
        }
        // Model 'C' holds no decimal point: its slot keeps the one chosen for it.
        if (P.G()) P.Out.Append(TypedLengths(ModelG, m.DecimalPoint));
        // Every model but 'A' recomputes the slot's decimals here from its point and the unit just
        // read; model 'A' takes its decimals from the input type in stage 16.
        s.DecimalPoint[P.Slot] = PointDecimals(s.DecimalPoint[P.Slot], m.Unit);
    }
    // The auto-tune state comes from the slot's array, not from this frame.
    P.Out.Index(P.G() ? "ATX" : "AT", s.AutoTuneState[P.Slot]);
    P.Out.Text("FWVersion", FirmwareCaption(s.FirmwareVersion[P.Slot]));
}

void Stage16(Page& P) {
    MonitorState& s = P.S;
    ParameterMirror& m = s.Mirror;
    if (P.Model == ModelA) {
        m.InputType = P.W(0);
        P.Out.Index("InputA", m.InputType);
        m.ControlMethod = P.W(1);
        m.ControlPeriod1 = P.W(2);
        m.PdOffset = P.W(3);
        // Model 'A' holds the PD offset in whole units, so the value is shown times ten at one
        // decimal.
        P.Value("PDOffset", m.PdOffset, 1, true);
        m.PvOffset = P.W(4);
        m.AlarmMode[0] = P.W(5);
        m.AlarmMode[1] = P.W(6);
        m.Unit = P.W(7);
        P.Out.Index("ALM1Mode", m.AlarmMode[0]);
        P.Out.Index("ALM2Mode", m.AlarmMode[1]);
        s.DecimalPoint[P.Slot] = InputDecimalsA(m.InputType);
    } else {
        m.PdOffset = P.W(0);
        P.Value("PDOffset", m.PdOffset, 1);
        P.Value("Coeff", P.W(1), 2);
        P.Value("DeadBand1", P.W(2), 1);
        P.Value("DeadBand2", P.W(2), 1);
        m.Hysteresis1 = P.W(3);
        P.Value("Hyst2", P.W(4), SlotDecimals);
        if (P.G()) {
            s.OutputPercent1[P.Slot] = P.W(5);
            s.OutputPercent2[P.Slot] = P.W(6);
            m.ExecBits = P.W(7);
            // Bit 9 picks the slope-unit item, and each of bits 8 to 12 colours one Exec panel
            // purple when set. Example: 0x0300 selects item 1 and colours Exec8PL and Exec9PL.
            P.Out.Index("SlopeUnit", m.ExecBits >> SlopeUnitBit & 1);
            for (int bit = FirstExecBit; bit <= LastExecBit; ++bit)
                P.Out.Colour("Exec" + std::to_string(bit) + "PL", (m.ExecBits >> bit & 1) ? ColourPurple : ColourButtonFace);
            // The alarm modes shown here were read in stage 15 and are shown under model 'G''s own
            // list names.
            P.Out.Index("ALMX1Mode", m.AlarmMode[0]);
            P.Out.Index("ALMX2Mode", m.AlarmMode[1]);
            P.Value("OUTQ1", s.OutputPercent1[P.Slot], 1);
            P.Value("OUTQ2", s.OutputPercent2[P.Slot], 1);
        } else {
            // These two words are shown as CurrHi and CurrLo in stage 18.
            m.TuneOutHigh = P.W(5);
            m.TuneOutLow = P.W(6);
            P.Out.Index("ALM1Mode", m.AlarmMode[0]);
            P.Out.Index("ALM2Mode", m.AlarmMode[1]);
        }
    }
    P.Out.Index("Unit", m.Unit);
}

// Model 'G': the option word adjusts HeatCoolX and the output tuning rows.
void OptionWord(Page& P, uint16_t Word) {
    MonitorState& s = P.S;
    s.OptionWord[P.Slot] = Word;
    // The list is only edited when the option word differs from the last one seen, whichever slot
    // that came from, so a repeated poll never removes items twice.
    if (Word != s.OptionWordSeen) {
        s.OptionWordSeen = Word;
        const int items = P.Panel.ItemCount("HeatCoolX");
        if (Word & OptionNoSingleOutput) {
            // "Cool" then "Heat"; a position the list no longer has is skipped.
            int left = items;
            // Position 7 goes before 6 so that removing it does not shift 6. With 8 items both are
            // removed; with 7 only position 6 is removed, because 7 >= 7 is skipped; with 6 or
            // fewer nothing is removed.
            for (int position : {7, 6}) {
                if (position >= left) continue;
                P.Out.RemoveItem("HeatCoolX", position);
                --left;
            }
        } else if (items == 6) {
            P.Out.AppendItem("HeatCoolX", "Heat");
            P.Out.AppendItem("HeatCoolX", "Cool");
        }
    }
    // OptionNoTune2 spans two bits, and either one hides output 2's tuning row.
    const bool tune1 = !(Word & OptionNoTune1), tune2 = !(Word & OptionNoTune2);
    for (std::string_view name : {"CurrX1Hi", "CurrX1Lo", "CurrX1Lb"}) P.Out.Show(name, tune1);
    for (std::string_view name : {"CurrX2Hi", "CurrX2Lo", "CurrX2Lb"}) P.Out.Show(name, tune2);
}

void ControlBoxes(Page& P, uint16_t Method) {
    PanelChanges& out = P.Out;
    if (!P.G()) {
        out.Index("CtrlSet", Method);
        out.Front(Method == MethodOnOff ? "OnOffBox" : Method == MethodManual ? "ManuBox" : "PIDBox");
        if (Method == MethodManual) out.Show("DTXTunePL", false);
        // Methods above manual still front PIDBox but leave the auto-tune controls as they were.
        if (Method <= MethodManual) {
            out.Show("ATLb", Method == MethodPid);
            out.Show("AT", Method == MethodPid);
        }
        return;
    }
    out.Index("CtrlPVSetX", Method);
    bool tuning = false, sets = false, fuzzy = false, autoTuning = false;
    // PID shows auto-tune, tuning mode and PID sets, and fuzzy shows auto-tune, PID sets and the
    // fuzzy controls. On/off and manual hide all of these, and an unknown method fronts PIDBox
    // with auto-tune alone.
    switch (Method) {
    case MethodPid:
        out.Front("PIDBox");
        autoTuning = tuning = sets = true;
        break;
    case MethodOnOff: out.Front("OnOffBox"); break;
    case MethodManual:
        out.Front("ManuBox");
        out.Front("DTXTunePL");
        break;
    case MethodFuzzy:
        out.Front("PIDBox");
        autoTuning = sets = fuzzy = true;
        break;
    default:
        out.Front("PIDBox");
        autoTuning = true;
        break;
    }
    out.Show("ATXLb", autoTuning);
    out.Show("ATX", autoTuning);
    out.ShowAll(PidTuning, tuning);
    out.ShowAll(PidSets, sets);
    out.ShowAll(Fuzzy, fuzzy);
}

void Stage17(Page& P) {
    MonitorState& s = P.S;
    ParameterMirror& m = s.Mirror;
    const int slot = P.Slot;
    // Model 'A' keeps the method read in stage 16; other models replace it with word 1 below.
    uint16_t method = m.ControlMethod;
    if (P.Model == ModelA) {
        s.OutputMode[slot] = P.W(0);
        s.RunStopState[slot] = P.W(1);
        s.ComWriteState[slot] = P.W(2);
        s.OutputPercent1[slot] = P.W(6);
    } else {
        m.InputType = P.W(0);
        P.Out.Index(P.G() ? "InputG" : "InputB", m.InputType);
        method = m.ControlMethod = P.W(1);
        m.ControlPeriod1 = P.W(3);
        P.Value("HCPeriod2", P.W(4), P.G() ? 1 : 0);
        P.Value("HCPeriodPID2", P.W(4), P.G() ? 1 : 0);
        m.PvOffset = P.W(5);
        if (P.Model == ModelC) {
            s.Output1Select[slot] = P.W(2);
            s.Output2Select[slot] = P.W(7);
            P.Out.Index("Out1Sel", s.Output1Select[slot]);
            P.Out.Index("Out2Sel", s.Output2Select[slot]);
            s.OutputMode[slot] = OutputModeC(s.Output1Select[slot], s.Output2Select[slot]);
            const int state = s.SecurityState[slot];
            // Model 'C' has no lock word. Security bit 0 gives 1, otherwise bit 1 or 2 gives 2,
            // otherwise 0; for example, state 4 gives 2.
            m.LockCode = (state & 1) ? 1 : (state & 6) ? 2 : 0;
        } else {
            s.OutputMode[slot] = P.W(2);
            // Word 6 becomes its tens plus its last digit: 23 gives 2 + 3 = 5.
            m.LockCode = static_cast<uint16_t>(P.W(6) / 10 + P.W(6) % 10);
            if (P.G())
                OptionWord(P, P.W(7));
            else
                P.Out.Index("SALMode", P.W(7));
        }
    }
    ControlBoxes(P, method);
    // State 4 is shown as item 0.
    const uint16_t runStop = s.RunStopState[slot] == RunStopHidden ? 0 : s.RunStopState[slot];
    // Model 'G' shows its control periods with one decimal and other models with none.
    const int period1 = P.G() ? 1 : 0;
    P.Value(P.G() ? "PVTuneX" : "PVTune", m.PvOffset, 1);
    P.Out.Index(P.G() ? "HeatCoolX" : "HeatCool", s.OutputMode[slot]);
    P.Value("HCPeriod1", m.ControlPeriod1, period1);
    P.Out.Index(P.G() ? "LockStatusX" : "LockStatus", m.LockCode);
    P.Out.Index(P.G() ? "RunStopX" : "RunStop", runStop);
    P.Out.Index(P.G() ? "ComWriteX" : "ComWrite", s.ComWriteState[slot]);
    P.Value("HCPeriodPID1", m.ControlPeriod1, period1);
}

void Stage18(Page& P) {
    ParameterMirror& m = P.S.Mirror;
    if (P.Model == ModelA) {
        m.Pb = P.W(0);
        m.Ti = P.W(1);
        m.Td = P.W(2);
        m.Hysteresis1 = P.W(3);
        m.TuneOutHigh = P.W(4);
        m.TuneOutLow = P.W(5);
        m.IOffset = P.W(6);
    } else {
        m.Alarm2High = P.W(0);
        m.Alarm2Low = P.W(1);
        P.Value(P.G() ? "UpLimitX3" : "UpLimit3", P.W(2), SlotDecimals);
        P.Value(P.G() ? "DnLimitX3" : "DnLimit3", P.W(3), SlotDecimals);
        m.Pb = P.W(4);
        m.Ti = P.W(5);
        m.Td = P.W(6);
        m.IOffset = P.W(7);
    }
    P.Value("Pb", m.Pb, 1);
    P.Value("Ti", m.Ti, 0);
    P.Value("Td", m.Td, 0);
    P.Value("IOffset", m.IOffset, 1, P.Model == ModelA);
    // Without an integral time the PD offset takes the I offset's place.
    P.Out.Front(m.Ti == 0 ? "PDOffsetLb" : "IOffsetLb");
    P.Out.Front(m.Ti == 0 ? "PDOffset" : "IOffset");
    P.Value("Hyst1", m.Hysteresis1, SlotDecimals);
    // CurrHi and CurrLo are filled only for models other than 'G'.
    if (P.G()) return;
    P.Value("CurrHi", m.TuneOutHigh, 0);
    P.Value("CurrLo", m.TuneOutLow, 0);
}

void Stage19(Page& P) {
    MonitorState& s = P.S;
    ParameterMirror& m = s.Mirror;
    const int slot = P.Slot;
    s.SlotSetValue[slot] = P.W(0);
    const bool a = P.Model == ModelA;
    // Model 'A' lays stage 19 out differently: alarm limits at words 1 to 4 and the range at 5 and
    // 6. Other models hold the range at 3 and 4 and alarm 1 at 5 and 6, and take alarm 2 from
    // stage 18.
    const uint16_t rangeHigh = a ? P.W(5) : P.W(3), rangeLow = a ? P.W(6) : P.W(4);
    const uint16_t alarm1High = a ? P.W(1) : P.W(5), alarm1Low = a ? P.W(2) : P.W(6);
    const uint16_t alarm2High = a ? P.W(3) : m.Alarm2High, alarm2Low = a ? P.W(4) : m.Alarm2Low;
    P.Value("RangeHi", rangeHigh, SlotDecimals);
    P.Value("RangeLo", rangeLow, SlotDecimals);
    P.Value(P.G() ? "UpLimitX1" : "UpLimit1", alarm1High, SlotDecimals);
    P.Value(P.G() ? "DnLimitX1" : "DnLimit1", alarm1Low, SlotDecimals);
    P.Value(P.G() ? "UpLimitX2" : "UpLimit2", alarm2High, SlotDecimals);
    P.Value(P.G() ? "DnLimitX2" : "DnLimit2", alarm2Low, SlotDecimals);
    P.Value("SV", static_cast<uint16_t>(s.SlotSetValue[slot]), SlotDecimals);
    // Manual outputs are shown only under manual control; model 'G' already showed OUTQ1 and OUTQ2
    // in stage 16.
    if (m.ControlMethod == MethodManual) {
        if (a) {
            // Whole percent: tenths shown rounded are the register's value.
            P.Value("OUTQ1", s.OutputPercent1[slot], 0);
        } else if (!P.G()) {
            // Models 'B' and 'C' hold their manual outputs in the output
            // levels, the registers these edits write: as read with this
            // page, after any write from it, not as the last round polled
            // them.
            s.Out1Level[slot] = P.W(1);
            s.Out2Level[slot] = P.W(2);
            P.Value("OUTQ1", s.Out1Level[slot], 1);
            P.Value("OUTQ2", s.Out2Level[slot], 1);
        }
    }
    // Models 'A', 'B' and 'C' end their page here.
    if (!P.G()) m.Complete = true;
    // Visibility and the security lock are reapplied on every pass, using the password edit's
    // current text.
    P.Out.Append(ApplyParameterVisibility(s, P.Panel.Text("PassEdit")));
    P.Out.Append(ApplySecurityLock(s));
    // The panel is shown once only, and not while the trend view is up.
    if (!s.ParaPanelShown && !s.Trend.TrendShown) {
        P.Out.Show("ParaPL", true);
        s.ParaPanelShown = true;
    }
}
}  // namespace

std::string FirmwareCaption(uint16_t Version) {
    // The high byte is shown in decimal, then a dot and the low byte through ByteToHex.
    return MsgFwVersion + std::to_string(Version >> 8) + "." + ByteToHex(static_cast<uint8_t>(Version & 0xFF));
}

// With no version, the caption is the label alone with its trailing spaces trimmed.
std::string FirmwareCaption() {
    std::string caption = MsgFwVersion;
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    return caption;
}

bool PageRead(const MonitorState& S) {
    const int slot = S.SelectedSlot;
    if (!IsSlot(slot)) return false;
    // A slot for which LockedC holds counts as read without any complete page.
    return LockedC(S, slot) || (S.Mirror.Slot == slot && S.Mirror.Complete);
}

PanelChanges DecodeParameterPage(MonitorState& S, const PanelReader& Panel) {
    PanelChanges out;
    const int slot = S.PolledSlot;
    if (!IsSlot(slot)) return out;
    Page page{S, Panel, out, slot, S.ModelLetter[slot]};
    // The slot's decimals before this stage, kept to tell whether the stage changed them.
    const uint16_t point = S.DecimalPoint[slot];
    switch (S.PollStage) {
    case 15: Stage15(page); break;
    case 16: Stage16(page); break;
    case 17: Stage17(page); break;
    case 18: Stage18(page); break;
    case 19: Stage19(page); break;
    // Stages outside 15 to 19 are model 'G' extension pages; for other models they produce no
    // changes.
    default:
        if (page.G()) out = DecodeModelGPage(S);
        break;
    }
    // What the page showed in the slot's decimals is not shown in others
    // until its stage is read again.
    if (S.DecimalPoint[slot] != point) out.Append(ShowSlotDecimalValues(S, slot));
    return out;
}
