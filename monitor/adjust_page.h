#pragma once
// The input adjustment page: the calibration values of poll stages 25 and
// 26 (read in service mode, and in every page pass of a model 'G'), and the
// hidden code field that switches service mode. Widget-free.
#include <string>

#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

// The answer in RxWords of stage PollStage (25 or 26) for PolledSlot; other
// stages change nothing. Model 'A' has no stage 26: its page ends at 25.
PanelChanges DecodeAdjustPage(MonitorState& S);

// Enter in the hidden code field PassEdit with its whole text: the service
// code, the debug codes, or anything else.
PanelChanges PassEditEnter(MonitorState& S, const std::string& Text);
