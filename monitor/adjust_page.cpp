/*
 * Turns the answers of the adjustment stages into panel changes and handles text entered in the
 * hidden code field. DecodeAdjustPage reads the polled slot's words: the first stage sets output
 * types and five calibration values, and the last adds the mV pair for models other than 'A'.
 * PassEditEnter compares the entry with the access codes to switch service mode or the debug
 * panel.
 */
#include "monitor/adjust_page.h"

#include <string_view>

#include "monitor/access_codes.h"
#include "monitor/edit_values.h"
#include "monitor/model_layouts.h"

namespace {
// Model 'G' with output 1 as a current output has no alarm 2.
constexpr uint16_t OutputTypeCurrent = 2;
constexpr std::string_view Alarm2GroupG[] = {"ALMX2MLb", "ALMX2Mode", "UPX2LLb",  "DNX2LLb",
                                             "DLX2LLb",  "UpLimitX2", "DnLimitX2", "DLSetX2"};

struct Calibration {
    std::string_view Control;
    int WordA;   // model 'A' stage 25; -1: none
    int WordBG;  // models B, C, G stage 25
    int Decimals;
};
// Each entry gives a control, its word for model 'A' and for the others, and its decimals; ColdJ
// reads word 3 on model 'A', word 6 otherwise, with one decimal.
constexpr Calibration Stage25Edits[] = {
    {"RTDOfs", 1, 2, 1}, {"RTDGain", 2, 3, 0}, {"ColdJ", 3, 6, 1}, {"TCOfs", 7, 4, 0}, {"TCGain", 6, 5, 0},
};

uint16_t Word(const MonitorState& S, int I) { return static_cast<uint16_t>(S.RxWords[I]); }
}  // namespace

PanelChanges DecodeAdjustPage(MonitorState& S) {
    PanelChanges out;
    const int slot = S.PolledSlot;
    if (!IsSlot(slot)) return out;
    const uint8_t model = S.ModelLetter[slot];
    const bool a = model == ModelA;
    if (S.PollStage == StageAdjustFirst) {
        // The alarm 2 group is shown only when output 1 is not a current output.
        if (model == ModelG) out.ShowAll(Alarm2GroupG, Word(S, 0) != OutputTypeCurrent);
        if (!a) out.Index("OutputType2", Word(S, 1));
        out.Index("OutputType1", Word(S, 0));
        for (const Calibration& c : Stage25Edits)
            ShowEditValue(S, out, slot, c.Control, {Word(S, a ? c.WordA : c.WordBG), c.Decimals});
        // Models other than 'A' stop here after the first stage; their controls are shown once the
        // last stage is decoded.
        if (!a) return out;
        // Model 'A' reads no stage 26: its page ends here.
        S.PollStage = StageAdjustLast;
    } else if (S.PollStage == StageAdjustLast && !a) {
        ShowEditValue(S, out, slot, "mVOfs", {Word(S, 0), 0});
        ShowEditValue(S, out, slot, "mVGain", {Word(S, 1), 0});
    } else {
        return out;
    }
    // The adjust controls are shown only while AdjustShown is not set.
    if (!S.AdjustShown) out.Append(ShowAdjustControls(S, true));
    return out;
}

PanelChanges PassEditEnter(MonitorState& S, const std::string& Text) {
    PanelChanges out;
    const uint8_t model = ModelOf(S, S.SelectedSlot);
    if (Text == ServiceCode()) {
        // Outside model 'C', the service code works only with the write gate open; otherwise
        // nothing but FWVersion changes.
        if (model == ModelC || WriteGateOpen(S)) {
            S.ServiceMode = true;
            S.RefreshPage = true;
            out.Show("SecurityPL", false);
            out.Show("AddFuncPL", false);
        }
    } else if (const bool on = Text == DebugOnCode(); on || Text == DebugOffCode()) {
        out.Show("DebugPL", on);
        out.Show("ErrMessage", on);
    } else {
        // Any other text leaves service mode and hides the adjust controls.
        out.Append(ShowAdjustControls(S, false));
        S.ServiceMode = false;
        // In the PV RECORD view the trend stands where the security panel would.
        if (model == ModelC && !S.Trend.TrendShown) out.Show("SecurityPL", true);
        if (model == ModelG) out.Show("AddFuncPL", true);
    }
    // The version label is shown again whatever was typed.
    out.Show("FWVersion", true);
    return out;
}
