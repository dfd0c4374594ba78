#pragma once
// The monitor's two views: SETTING (the parameter panel) and PV RECORD
// (the trend of the selected slot in place of the panel). Widget-free.
#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

struct ViewChange {
    PanelChanges Changes;
    // The trend is to be drawn whole now.
    bool DrawTrend = false;
};

ViewChange ShowRecordView(MonitorState& S);
PanelChanges ShowSettingView(MonitorState& S);
// The trend view ends without another view chosen (polling ended, the
// window closes).
PanelChanges TrendViewOff(MonitorState& S);
