#include "monitor/parameter_writes.h"

#include <algorithm>

#include "app/message_strings.h"
#include "app/number_text.h"
#include "monitor/edit_values.h"
#include "monitor/parameter_page.h"
#include "monitor/scaled_value.h"

namespace {
// Model 'G''s bit registers: alarm options (one per alarm), execution bits,
// output inverse bits.
constexpr int AlarmOptionRegister = 0x1108;
constexpr int ExecBitsRegister = 0x4717;
constexpr int OutputInverseRegister = 0x1103;
constexpr const char* AlarmOptionPanels[] = {"SbyPL", "InvPL", "HoldPL", "PeakPL"};
constexpr int ExecBitFirst = 8, ExecBitLast = 12;
// Restore default setting and clear the PV adjustment: model 'A', the others.
constexpr int RestoreRegisterA = 0x4724, RestoreRegister = 0x474E;
constexpr int ClearAdjustRegisterA = 0x4725, ClearAdjustRegister = 0x474F;
constexpr int KeyCount = 3;
// "Unlock All", "Read All, SV,AT", "PV,SV", "All Lock".
constexpr int SecurityLevels = 4;

WriteTarget TargetOf(const MonitorState& S) { return {ModelOf(S, S.SelectedSlot), S.DecimalPoint[S.SelectedSlot]}; }
}  // namespace

bool ParameterWrites::PageReady() {
    if (!IsSlot(state_.SelectedSlot)) return false;
    if (PageRead(state_)) return true;
    view_.TellUser(MsgPageNotRead);
    return false;
}

bool QueueWrite(MonitorState& S, MonitorView& View, int Register, uint16_t Value, bool Unlock) {
    if (S.DownloadActive || S.BroadcastActive || S.RampWriteRequest) {
        View.TellUser(MsgWriteDuringTransfer);
        S.RefreshPage = true;
        return false;
    }
    S.WriteRegister = Register;
    S.WriteValue = Value;
    S.WritePending = true;
    // A password still waiting is replaced by an ordinary write.
    S.SecurityWrite = false;
    if (Unlock) S.UnlockPending = true;
    return true;
}

PanelChanges ParameterWrites::CtrlSetCloseUp(std::string_view List, int Item) {
    MonitorState& s = state_;
    if (!IsSlot(s.SelectedSlot)) return {};
    const ParameterWrite w = MapListWrite(List, Item, TargetOf(s));
    switch (w.Result) {
    case ParameterWrite::Outcome::DecimalPoint:
        // The page's values are shown in the new decimals at once, and the
        // page is read again in them. Without a point a temperature is in
        // tenths, once the unit is known.
        s.DecimalPoint[s.SelectedSlot] =
            s.Mirror.Slot == s.SelectedSlot ? PointDecimals(w.Value, s.Mirror.Unit) : w.Value;
        s.DecimalPointChosen[s.SelectedSlot] = true;
        s.RefreshPage = true;
        return ShowSlotDecimalValues(s, s.SelectedSlot);
    case ParameterWrite::Outcome::Write:
        if (!PageReady()) break;
        if (w.AnyGate || GateOpen()) QueueWrite(s, view_, w.Register, w.Value, w.Unlock);
        break;
    default: break;
    }
    return {};
}

bool ParameterWrites::GateOpen() {
    if (WriteGateOpen(state_)) return true;
    view_.TellUser(MsgComWriteOff);
    // Reading the page again puts the controller's values back.
    state_.RefreshPage = true;
    return false;
}

ParameterWrite ParameterWrites::EditWrite(std::string_view Edit, std::string_view Text, bool Typed) const {
    const WriteTarget target = TargetOf(state_);
    const EditValue* shown = Typed ? nullptr : KeptEditValue(state_, Edit);
    if (!shown) return MapNumericWrite(Edit, Text, target);
    // The program has put another text there since (a lock emptied it):
    // nothing of it is the value read.
    if (EditValueText(*shown, target.Decimals) != Text) return {ParameterWrite::Outcome::BadText};
    return MapShownWrite(Edit, shown->Word, target);
}

bool ParameterWrites::RangeHiKeyPress(std::string_view Edit, std::string_view Text, bool Typed) {
    MonitorState& s = state_;
    if (!PageReady()) return false;
    const ParameterWrite w = EditWrite(Edit, Text, Typed);
    switch (w.Result) {
    case ParameterWrite::Outcome::BadText:
        // Reading the page again puts the controller's value back.
        s.RefreshPage = true;
        return false;
    case ParameterWrite::Outcome::OutOfRange:
        s.RefreshPage = true;
        view_.TellUser(ValueRangeMessage(RegisterLowest, RegisterHighest, w.TypedDecimals));
        return false;
    case ParameterWrite::Outcome::Write:
        if (GateOpen()) return QueueWrite(s, view_, w.Register, w.Value, w.Unlock);
        view_.ShowErrMessage(MsgWrongModelFunction);
        return false;
    default: view_.ShowErrMessage(MsgWrongModelFunction); return false;
    }
}

PanelChanges ParameterWrites::ToggleBit(int Register, uint16_t Base, int Bit, const std::string& Panel) {
    PanelChanges out;
    if (!PageReady()) return out;
    const auto mask = static_cast<uint16_t>(1u << Bit);
    const bool set = !(Base & mask);
    if (QueueWrite(state_, view_, Register, static_cast<uint16_t>(Base ^ mask), false))
        out.Colour(Panel, set ? ColourPurple : ColourButtonFace);
    return out;
}

PanelChanges ParameterWrites::ALMX1SbyPLClick(int Tag) {
    const int alarm = Tag / 10, bit = Tag % 10;
    if (Tag < 0 || alarm >= 3 || bit >= 4) return {};
    return ToggleBit(AlarmOptionRegister + alarm, state_.Mirror.AlarmOptionBits[alarm], bit,
                     "ALMX" + std::to_string(alarm + 1) + AlarmOptionPanels[bit]);
}

PanelChanges ParameterWrites::Exec8PLClick(int Tag) {
    const int bit = Tag % 100;
    if (Tag < 0 || bit < ExecBitFirst || bit > ExecBitLast) return {};
    return ToggleBit(ExecBitsRegister, state_.Mirror.ExecBits, bit, "Exec" + std::to_string(bit) + "PL");
}

PanelChanges ParameterWrites::Out1InvPLClick(int Tag) {
    if (Tag != 0 && Tag != 1) return {};
    return ToggleBit(OutputInverseRegister, state_.Mirror.OutputInverse, Tag, "Out" + std::to_string(Tag + 1) + "InvPL");
}

void ParameterWrites::ClearBt1Click(bool Restore, MonitorDialogs& Dialogs) {
    if (!PageReady()) return;
    const uint16_t asked = state_.SelectedSlot;
    if (!Dialogs.AskOkCancel(Restore ? MsgConfirmRestoreDefault : MsgConfirmClearFactory)) return;
    // Polling went on while the question was open: the answer is for the
    // controller it was asked about, not one selected since.
    MonitorState& s = state_;
    if (s.SelectedSlot != asked || !PageRead(s)) {
        view_.TellUser(MsgAskedDeviceChanged);
        return;
    }
    const uint8_t model = ModelOf(s, s.SelectedSlot);
    if (model != ModelC && !WriteGateOpen(s)) return;
    const bool a = model == ModelA;
    const int reg = Restore ? (a ? RestoreRegisterA : RestoreRegister) : (a ? ClearAdjustRegisterA : ClearAdjustRegister);
    QueueWrite(s, view_, reg, UnlockValue, true);
}

void ParameterWrites::ClrBt0MouseDown(int Tag) {
    MonitorState& s = state_;
    if (!IsSlot(Tag)) return;
    s.ExecCount[Tag] = s.ErrorCount[Tag] = 0;
    view_.ShowExecCount(Tag, 0);
    view_.ShowErrorCount(Tag, 0);
    if (std::all_of(s.ErrorCount.begin(), s.ErrorCount.end(), [](uint32_t n) { return n == 0; })) {
        view_.SetErrMessageColour(ColourDarkGreen);
        view_.ShowErrMessage(MsgNoError);
    }
}

void ParameterWrites::SLevelClick(int Level) {
    if (ModelOf(state_, state_.SelectedSlot) == ModelC && Level >= 0 && Level < SecurityLevels)
        state_.SecurityLevelPicked = Level;
}

void ParameterWrites::Pass3DropDown() { state_.KeyChoiceHeld = true; }

bool ParameterWrites::Pass1CloseUp(int Tag, int Item, bool PasswordOpen) {
    MonitorState& s = state_;
    if (Tag < 0 || Tag >= KeyCount) return false;
    if (Item >= 0 && Item != s.KeyStateShown[Tag]) {
        // The choice itself is not sent: the key typed in the dialog is.
        s.KeyStateShown[Tag] = static_cast<uint8_t>(Item);
        s.PasswordRegister = SecurityKeyRegister + Tag;
        return true;
    }
    if (!PasswordOpen) s.KeyChoiceHeld = false;
    return false;
}
