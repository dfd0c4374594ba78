/*
 * Decodes the answers of the model 'G' parameter page, stages 20 to 32, for the polled slot into
 * the parameter mirror and per-slot arrays, and builds the page's panel changes. GPage bundles the
 * state, the change list and the slot. Numeric edits go through ShowEditValue so each keeps the
 * word it was read from. Stage 24 stores the PID set that stage 32 reads. Stage 32, the page's
 * last stage, marks the mirror complete when the mirror belongs to the polled slot.
 */
#include "monitor/model_g_pages.h"

#include <string>
#include <string_view>

#include "monitor/edit_values.h"
#include "monitor/monitor_constants.h"

namespace {
// Alarm option bits and their panels.
constexpr std::string_view OptionPanels[] = {"SbyPL", "InvPL", "HoldPL", "PeakPL"};
// The option panels are listed in bit order, bit 0 first, so the peak panel at index 3 matches
// this bit.
constexpr uint8_t PeakBit = 1 << 3;

// SV control modes and the controls each shows.
constexpr std::string_view SlopeControls[] = {"SVSlopeLb", "SVSlope", "SlopeUnit"};
constexpr std::string_view RampSoakControls[] = {"StartPatternStepXLb", "StartPatternX", "StartStepX",
                                                 "WaitTemperTimeLb",    "WaitTemper",    "WaitTime",
                                                 "ProgStartSlopeLb",    "ProgStartSlope", "Exec9PL",
                                                 "Exec12PL"};
constexpr std::string_view RemoteControls[] = {"Exec10PL",    "RemoteTuneLb",  "RemoteOfs",      "RemoteGain",
                                               "RemoteTypeXLb", "RemoteTypeX", "RemoteTopLb",    "RemoteBottomLb",
                                               "RemoteTop",   "RemoteBottom"};

// Options of register 0x1180.
constexpr uint32_t OptCt1 = 1 << 0, OptRemote = 1 << 1, OptEvent1 = 1 << 2, OptCt2 = 1 << 3, OptRetransmission = 1 << 4,
                   OptEvent2 = 1 << 5, OptEvent3 = 1 << 8;
// Retransmission is not part of this mask, so a slot with only that option shows no status panel.
constexpr uint32_t OptStatusPanel = OptCt1 | OptRemote | OptEvent1 | OptCt2 | OptEvent2 | OptEvent3;
// From "Heat/Alarm 3" on output 2 is alarm 3 or absent: no CT2.
constexpr uint16_t LastModeWithOutput2 = 3;
constexpr uint16_t AutoPidSet = 6;

struct GPage {
    MonitorState& S;
    PanelChanges& Out;
    int Slot;

    uint16_t W(int I) const { return static_cast<uint16_t>(S.RxWords[I]); }
    // A numeric edit's value, shown and kept with its word.
    void Value(std::string_view Name, uint16_t Word, int Decimals) {
        ShowEditValue(S, Out, Slot, Name, {Word, Decimals});
    }
};

// Alarm(0, "SbyPL") gives "ALMX1SbyPL".
std::string Alarm(int Index, std::string_view Part) { return "ALMX" + std::to_string(Index + 1) + std::string(Part); }

void Stage20(GPage& P) {
    ParameterMirror& m = P.S.Mirror;
    // Words 0-2 carry the three alarms' option bits in their low byte, and words 3-5 carry their
    // delays, shown with no decimals.
    for (int a = 0; a < 3; ++a) {
        m.AlarmOptionBits[a] = static_cast<uint8_t>(P.W(a) & 0xFF);
        m.AlarmDelay[a] = P.W(3 + a);
        for (int bit = 0; bit < 4; ++bit)
            P.Out.Colour(Alarm(a, OptionPanels[bit]), (m.AlarmOptionBits[a] >> bit & 1) ? ColourPurple : ColourButtonFace);
        P.Value("DLSetX" + std::to_string(a + 1), m.AlarmDelay[a], 0);
    }
    // The option panels of an alarm that is off are not offered; alarm 3 only with its group.
    for (int a = 0; a < 3; ++a) {
        // AlarmMode is whatever the mirror already holds. The peak values follow the peak bit
        // whatever the alarm's mode.
        const bool offered = a < 2 || P.S.Alarm3Shown;
        for (std::string_view panel : OptionPanels) P.Out.Show(Alarm(a, panel), offered && m.AlarmMode[a] != 0);
        const bool peak = offered && (m.AlarmOptionBits[a] & PeakBit);
        P.Out.Show("PeakHX" + std::to_string(a + 1), peak);
        P.Out.Show("PeakLX" + std::to_string(a + 1), peak);
    }
}

void Stage21(GPage& P) {
    static constexpr std::string_view tuning[] = {"CurrX1Hi", "CurrX1Lo", "CurrX2Hi", "CurrX2Lo", "CurrX3Hi", "CurrX3Lo"};
    for (int i = 0; i < 6; ++i) {
        P.S.Mirror.OutputTuning[i] = P.W(i);
        P.Value(tuning[i], P.W(i), 0);
    }
}

void Stage22(GPage& P) {
    ParameterMirror& m = P.S.Mirror;
    // Words 3-6 are not used here. The SV control mode shows at most one of the slope, ramp/soak
    // and remote groups; a mode matching none hides all three.
    m.SvControl = P.W(0);
    m.RemoteOffset = P.W(1);
    m.RemoteGain = P.W(2);
    m.FuzzyGain = P.W(7);
    P.Out.Index("CtrlSVSetX", m.SvControl);
    P.Value("RemoteOfs", m.RemoteOffset, 0);
    P.Value("RemoteGain", m.RemoteGain, 0);
    P.Value("FuzzyGain", m.FuzzyGain, 0);
    P.Out.ShowAll(SlopeControls, m.SvControl == SvSlope);
    P.Out.ShowAll(RampSoakControls, m.SvControl == SvRampSoak);
    P.Out.ShowAll(RemoteControls, m.SvControl == SvRemote);
}

void Stage23(GPage& P) {
    ParameterMirror& m = P.S.Mirror;
    m.PvGain = P.W(0);
    m.PvFilterRange = P.W(1);
    m.PvFilter = P.W(2);
    m.OutputInverse = P.W(3);
    m.SvSlope = P.W(4);
    P.S.RemoteType[P.Slot] = P.W(5);
    m.TuneMode = P.W(6);
    // PV gain is shown with three decimals and the filter range with two; the slope follows the
    // slot's decimals.
    P.Value("PVGainX", m.PvGain, 3);
    P.Value("PVFilterRange", m.PvFilterRange, 2);
    P.Value("PVFilter", m.PvFilter, 0);
    P.Out.Colour("Out1InvPL", (m.OutputInverse & 1) ? ColourPurple : ColourButtonFace);
    P.Out.Colour("Out2InvPL", (m.OutputInverse & 2) ? ColourPurple : ColourButtonFace);
    P.Value("SVSlope", m.SvSlope, SlotDecimals);
    P.Out.Index("RemoteTypeX", P.S.RemoteType[P.Slot]);
    P.Out.Index("TuneModeX", m.TuneMode);
    // Tune mode 0 is labelled auto-tuning, and any other value self-tuning.
    P.Out.Text("ATXLb", m.TuneMode == 0 ? CaptionAutoTuning : CaptionSelfTuning);
}

void Stage27(GPage& P) {
    ParameterMirror& m = P.S.Mirror;
    m.FuzzyDeadband = P.W(0);
    // Any non-zero word gives 1, so each range selector gets index 0 or 1.
    m.CtRange[0] = P.W(4) != 0 ? 1 : 0;
    m.CtRange[1] = P.W(5) != 0 ? 1 : 0;
    m.RemoteHigh = P.W(6);
    m.RemoteLow = P.W(7);
    P.Value("FuzzyDeadband", m.FuzzyDeadband, SlotDecimals);
    P.Out.Index("CT1MX", m.CtRange[0]);
    P.Out.Index("CT2MX", m.CtRange[1]);
    P.Value("RemoteTop", m.RemoteHigh, SlotDecimals);
    P.Value("RemoteBottom", m.RemoteLow, SlotDecimals);
}

void Stage28(GPage& P) {
    ParameterMirror& m = P.S.Mirror;
    // Only words 0 and 7 are used: the start step and the start pattern.
    m.RampStartStep = P.W(0);
    m.RampStartPattern = P.W(7);
    P.Out.Index("StartStepX", m.RampStartStep);
    P.Out.Index("StartPatternX", m.RampStartPattern);
}

void Stage29(GPage& P) {
    MonitorState& s = P.S;
    const int slot = P.Slot;
    const uint32_t word = P.W(0);
    s.ModelGOptions[slot] = word;
    // CT2 shows only while the output mode is 0-3, even when its option bit is set.
    const bool ct1 = word & OptCt1, remote = word & OptRemote, event1 = word & OptEvent1,
               ct2 = (word & OptCt2) && s.OutputMode[slot] <= LastModeWithOutput2, retransmission = word & OptRetransmission,
               event2 = word & OptEvent2, event3 = word & OptEvent3;
    PanelChanges& out = P.Out;
    out.ShowAll(std::initializer_list<std::string_view>{"Evt1MXLb", "Evt1MX"}, event1);
    out.ShowAll(std::initializer_list<std::string_view>{"Evt2MXLb", "Evt2MX"}, event2);
    out.ShowAll(std::initializer_list<std::string_view>{"Evt3MXLb", "Evt3MX"}, event3);
    out.Show("Exec8PL", retransmission);
    out.ShowAll(std::initializer_list<std::string_view>{"CT1PL", "CT1MX"}, ct1);
    out.ShowAll(std::initializer_list<std::string_view>{"CT2PL", "CT2MX"}, ct2);
    // The status panel is drawn after ModelGOptions is stored, so it follows the new word at once.
    out.Append(ShowStatusPanel(s, slot));
    const bool events[] = {event1, event2, event3};
    for (int e = 0; e < 3; ++e) {
        out.Show(SlotName("EV" + std::to_string(e + 1) + "LB", slot), events[e]);
        out.Show(SlotName("EV" + std::to_string(e + 1) + "LED", slot), events[e]);
    }
    out.Show(SlotName("CT1Dev", slot), ct1);
    out.Show(SlotName("CT2Dev", slot), ct2);
    out.Show(SlotName("RemoteDev", slot), remote);
}

void Stage30(GPage& P) {
    for (int e = 0; e < 3; ++e) {
        P.S.EventMode[P.Slot][e] = P.W(e);
        P.Out.Index("Evt" + std::to_string(e + 1) + "MX", P.W(e));
    }
}

void Stage31(GPage& P) {
    static constexpr std::string_view limits[] = {"Out1LimitH", "Out1LimitL", "Out2LimitH", "Out2LimitL"};
    for (int i = 0; i < 4; ++i) {
        P.S.OutputLimit[P.Slot][i] = P.W(i);
        // Output limits are kept per slot and shown with one decimal.
        P.Value(limits[i], P.W(i), 1);
    }
    ParameterMirror& m = P.S.Mirror;
    m.WaitValue = P.W(4);
    m.WaitTime = P.W(5);
    m.StartSlope = P.W(6);
    P.Value("WaitTemper", m.WaitValue, SlotDecimals);
    P.Value("WaitTime", m.WaitTime, 0);
    P.Value("ProgStartSlope", m.StartSlope, SlotDecimals);
}

void Stage32(GPage& P) {
    // The last stage of the page.
    if (P.S.Mirror.Slot == P.Slot) P.S.Mirror.Complete = true;
    // The set was stored by stage 24, and set 6 is labelled "(auto)". With set 2 the label reads
    // CaptionPidSv followed by "2", and values[2] takes word 0.
    const uint16_t set = P.S.Mirror.PidSet;
    if (set > AutoPidSet) {
        // A set the controller should not have: nothing is kept for it.
        P.Out.Text("PidSVLb", CaptionPidSv);
        P.Out.Text("PidSV", {});
        return;
    }
    auto& values = P.S.PidSetValues[P.Slot];
    values[set] = P.W(0);
    P.Out.Text("PidSVLb", std::string(CaptionPidSv) + (set == AutoPidSet ? "(auto)" : std::to_string(set)));
    P.Value("PidSV", values[set], SlotDecimals);
}
}  // namespace

PanelChanges DecodeModelGPage(MonitorState& S) {
    PanelChanges out;
    const int slot = S.PolledSlot;
    // Only a model 'G' slot is decoded. Stages 25 and 26, and any stage not listed, change
    // nothing.
    if (!IsSlot(slot) || S.ModelLetter[slot] != ModelG) return out;
    GPage page{S, out, slot};
    switch (S.PollStage) {
    case 20: Stage20(page); break;
    case 21: Stage21(page); break;
    case 22: Stage22(page); break;
    case 23: Stage23(page); break;
    case 24:
        S.Mirror.PidSet = page.W(0);
        out.Index("PIDitemX", S.Mirror.PidSet);
        break;
    case 27: Stage27(page); break;
    case 28: Stage28(page); break;
    case 29: Stage29(page); break;
    case 30: Stage30(page); break;
    case 31: Stage31(page); break;
    case 32: Stage32(page); break;
    default: break;
    }
    return out;
}

PanelChanges ShowStatusPanel(const MonitorState& S, int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    // The panel is hidden for every other model, so stage 2 of the live values hides it for
    // whatever controller now fills the slot.
    out.Show(SlotName("StatusPl", Slot), S.ModelLetter[Slot] == ModelG && (S.ModelGOptions[Slot] & OptStatusPanel));
    return out;
}
