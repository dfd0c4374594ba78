/*
 * Formats the numeric edits from their kept register words and stores each value in the mirror's
 * edit map under the edit's name. A later change of a slot's decimal point can then redraw every
 * edit shown in slot decimals from its word rather than from its text.
 */
#include "monitor/edit_values.h"

#include "monitor/monitor_state.h"
#include "monitor/scaled_value.h"

std::string EditValueText(const EditValue& Value, uint16_t Point) {
    // Model 'A' offsets are scaled by ten before formatting, so a word of 5 is formatted as the
    // number 50.
    const int64_t number = int64_t{SignedWord(Value.Word)} * (Value.TimesTen ? 10 : 1);
    return FormatScaledNumber(number, Value.Decimals == SlotDecimals ? Point : Value.Decimals);
}

void ShowEditValue(MonitorState& S, PanelChanges& Out, int Slot, std::string_view Edit, const EditValue& Value) {
    if (!IsSlot(Slot)) return;
    S.Mirror.Edits.insert_or_assign(std::string(Edit), Value);
    Out.Text(Edit, EditValueText(Value, S.DecimalPoint[Slot]));
}

PanelChanges ShowSlotDecimalValues(const MonitorState& S, int Slot) {
    PanelChanges out;
    if (!IsSlot(Slot)) return out;
    for (const auto& [edit, value] : S.Mirror.Edits)
        if (value.Decimals == SlotDecimals) out.Text(edit, EditValueText(value, S.DecimalPoint[Slot]));
    return out;
}

const EditValue* KeptEditValue(const MonitorState& S, std::string_view Edit) {
    const auto it = S.Mirror.Edits.find(Edit);
    return it == S.Mirror.Edits.end() ? nullptr : &it->second;
}
