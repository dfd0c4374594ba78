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

// PassEdit: the text of the hidden code field.
PanelChanges ApplyParameterVisibility(MonitorState& S, const std::string& PassEdit);
PanelChanges ApplySecurityLock(const MonitorState& S);
PanelChanges ShowSecurityState(MonitorState& S);
PanelChanges ShowAdjustControls(MonitorState& S, bool Show);

// Model 'C': output 1 and output 2 types (0 heat, 1 cool, 2 alarm, 3
// retransmission) as flags: bit 0 output 1 cools, bit 1 output 2 cools.
uint16_t OutputModeC(uint32_t Out1, uint32_t Out2);
