#pragma once
// The parameter panel adapted to the selected slot: the layout of its
// model, which groups it offers, what can be edited under its lock or model
// 'C' security state, the security level and keys, and the calibration
// controls. Widget-free: each returns the changes for the window.
#include <cstdint>
#include <string>

#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

// The layout routines of each model; ApplyModelLayout runs the selected
// slot's.
PanelChanges LayoutModelA(MonitorState& S);
PanelChanges LayoutModelB(MonitorState& S);
PanelChanges LayoutModelC(MonitorState& S);
PanelChanges LayoutModelG(MonitorState& S);
PanelChanges ApplyModelLayout(MonitorState& S);

// What the page showed of a controller is gone: its values, lists, bit
// panels and captions emptied, the front panel's displays and lamps off,
// and the parameter mirror started afresh.
PanelChanges ClearParameterPage(MonitorState& S);

// The page as the selected controller is selected or identified: emptied of
// what was shown before, then the whole layout of its model applied from
// its slot's state (the model's layout, the groups and panels it offers,
// its lock, and the calibration controls as AdjustShown says). With no slot
// selected the panels of a model are hidden. PassEdit: the text of the
// hidden code field.
PanelChanges ApplyWholeLayout(MonitorState& S, const std::string& PassEdit);

// The longest text the user may type into the set value, range and remote
// edits: on a model 'G' five characters, six with three decimals (the
// controller's own decimal point setting); no limit on the others. What the
// program shows there is never cut.
PanelChanges TypedLengths(uint8_t Model, uint16_t DevicePoint);

// PassEdit: the text of the hidden code field.
PanelChanges ApplyParameterVisibility(MonitorState& S, const std::string& PassEdit);
PanelChanges ApplySecurityLock(const MonitorState& S);
PanelChanges ShowSecurityState(MonitorState& S);
PanelChanges ShowAdjustControls(MonitorState& S, bool Show);

// Model 'C': output 1 and output 2 types (0 heat, 1 cool, 2 alarm, 3
// retransmission) as flags: bit 0 output 1 cools, bit 1 output 2 cools.
uint16_t OutputModeC(uint32_t Out1, uint32_t Out2);
