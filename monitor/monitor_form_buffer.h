#pragma once
// What the monitor window holds for its parameter buffer: the transfers,
// the FILE menu and the dialogs they ask through.
#include "monitor/buffer_transfer.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_file_menu.h"
#include "monitor/qt_monitor_dialogs.h"

struct TPMonitor::BufferParts {
    BufferParts(TPMonitor& Form, MonitorState& State, const CommSettings& Settings)
        : Transfer(State, Form), Files(State, Form, Settings), Dialogs(&Form) {}

    BufferTransfer Transfer;
    ParameterFileMenu Files;
    QtMonitorDialogs Dialogs;
};
