/*
 * Builds the change lists that swap the parameter panel and the trend view, keeping
 * Trend.TrendShown in step with which view is seen.
 */
#include "monitor/monitor_views.h"

ViewChange ShowRecordView(MonitorState& S) {
    ViewChange view;
    PanelChanges& out = view.Changes;
    out.Show("ParaPL", false);
    out.Show("SecurityPL", false);
    out.Show("DrawIme", true);
    out.Front("DrawIme");
    out.Check("RECORD1", true);
    out.Check("SETTING1", false);
    // Only the switch into the trend view records the slot drawn and asks for a whole drawing;
    // with no slot selected nothing is drawn.
    if (!S.Trend.TrendShown) {
        S.Trend.TrendShown = true;
        S.Trend.TrendDrawnSlot = S.SelectedSlot;
        view.DrawTrend = IsSlot(S.SelectedSlot);
    }
    return view;
}

PanelChanges ShowSettingView(MonitorState& S) {
    PanelChanges out;
    out.Show("ParaPL", true);
    out.Show("DrawIme", false);
    if (ModelOf(S, S.SelectedSlot) == ModelC) out.Show("SecurityPL", true);
    out.Check("SETTING1", true);
    out.Check("RECORD1", false);
    S.Trend.TrendShown = false;
    return out;
}

PanelChanges TrendViewOff(MonitorState& S) {
    PanelChanges out;
    out.Show("DrawIme", false);
    S.Trend.TrendShown = false;
    return out;
}
