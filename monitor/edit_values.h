#pragma once
// The values the parameter page shows in its numeric edits, kept with the
// register word each was read from: Enter on a text the user has not
// changed writes that word, never a reading of the text, which may be
// rounded; and a change of the slot's decimals shows them again at once.
// Widget-free.
#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/panel_changes.h"

struct MonitorState;

// Shown with whatever decimals the slot has when it is shown.
inline constexpr int SlotDecimals = -1;

struct EditValue {
    uint16_t Word = 0;  // as read, a signed value
    int Decimals = 0;   // 0-3, TenthsRounded or SlotDecimals
    // Whole units shown in tenths (model 'A''s offsets).
    bool TimesTen = false;
};

// The value's text with the slot's decimals Point.
std::string EditValueText(const EditValue& Value, uint16_t Point);

// The value kept for the edit of Slot's page, which is being read, and its
// text shown.
void ShowEditValue(MonitorState& S, PanelChanges& Out, int Slot, std::string_view Edit, const EditValue& Value);

// The edits of Slot's page shown in its decimals, shown in them again: they
// have changed.
PanelChanges ShowSlotDecimalValues(const MonitorState& S, int Slot);

// The value kept for the edit, or none.
const EditValue* KeptEditValue(const MonitorState& S, std::string_view Edit);
