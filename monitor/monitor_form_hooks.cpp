// Where the monitor window plugs its decoders, panel layouts and trend into
// the engine: each runs a widget-free routine on the module state and
// applies what it returns to the controls.
#include "monitor/adjust_page.h"
#include "monitor/live_values.h"
#include "monitor/model_layouts.h"
#include "monitor/monitor_form.h"
#include "monitor/monitor_views.h"
#include "monitor/parameter_page.h"
#include "monitor/trend_sampler.h"

void TPMonitor::InstallHooks() {
    MonitorState& s = state_;
    PanelControls& panel = *panel_;
    Hooks.DecodeMonitorValues = [this, &s, &panel] {
        const LiveOutcome outcome = DecodeMonitorValues(s);
        panel.Apply(outcome.Changes);
        if (outcome.AskPassword) CallHook(Hooks.ShowPasswordDialog);
    };
    Hooks.DecodeParameterPage = [&s, &panel] { panel.Apply(DecodeParameterPage(s, panel)); };
    Hooks.DecodeAdjustPage = [&s, &panel] { panel.Apply(DecodeAdjustPage(s)); };
    Hooks.ApplyModelLayout = [&s, &panel] { panel.Apply(ApplyWholeLayout(s, panel.Text("PassEdit"))); };
    Hooks.ApplyParameterVisibility = [&s, &panel] {
        panel.Apply(ApplyParameterVisibility(s, panel.Text("PassEdit")));
    };
    Hooks.ApplySecurityLock = [&s, &panel] { panel.Apply(ApplySecurityLock(s)); };
    Hooks.ShowSecurityState = [&s, &panel] { panel.Apply(ShowSecurityState(s)); };
    Hooks.ShowAdjustControls = [&s, &panel](bool Show) { panel.Apply(ShowAdjustControls(s, Show)); };
    Hooks.EmptyTrend = [&s](int Slot) { EmptyTrend(s.Trend, Slot); };
    Hooks.ResetTrend = [&s] { ResetTrend(s.Trend); };
    Hooks.TrendViewOff = [&s, &panel] { panel.Apply(TrendViewOff(s)); };
    Hooks.TrendViewOn = [&s] { return s.Trend.TrendShown; };
}
