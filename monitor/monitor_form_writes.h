#pragma once
// What the monitor window holds for its parameter writes: the writes, the
// password dialog, and which bit panel or key list an event belongs to.
#include <QHash>

#include <functional>

#include "monitor/monitor_form.h"
#include "monitor/panel_lists.h"
#include "monitor/parameter_writes.h"
#include "monitor/password_form.h"

class QLineEdit;
class QObject;

struct TPMonitor::WriteParts {
    WriteParts(TPMonitor& Form, MonitorState& State, PanelControls& Panel)
        : Writes(State, Form), Password(State, Form, Panel, &Form), Lists(&Form) {}

    ParameterWrites Writes;
    TKRVPassword Password;
    // A bit panel's click handler.
    QHash<QObject*, std::function<void()>> Clicks;
    // The lists of the write table and the key lists.
    PanelLists Lists;
    // Selection changes so far, and the count when the user last typed in
    // an edit whose value has not been entered yet.
    unsigned Selections = 0;
    QHash<QLineEdit*, unsigned> TypedFor;
};
