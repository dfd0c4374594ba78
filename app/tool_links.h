#pragma once
// What the program hands the tool windows: for those of the main window's
// second port (recorder, firmware update, device copy) the shared line
// state and arbiter, the port component ComPort1 with its receive router
// and the shared file dialogs; for the editors the monitor; and the
// entries that open the tools. The tools library
// makes its windows from this alone, so nothing here knows a tool.
#include <functional>
#include <memory>

class LinkArbiter;
class Port1Router;
class QFileDialog;
class QWidget;
class TCustomComPort;
class TPMonitor;
struct LinkState;
struct MonitorState;

struct ToolLinks {
    LinkState& State;
    LinkArbiter& Arbiter;
    TCustomComPort& Port1;
    Port1Router& Router;
    std::function<QFileDialog&()> OpenDialog;
    std::function<QFileDialog&()> SaveDialog;
};

// The monitor, whose engine the ramp/soak and menu editors use.
struct MonitorLinks {
    MonitorState& State;
    TPMonitor& Window;
};

// Where a tool's entry is hooked: the main window's menu item and tool
// button run the function once it is set.
using ToolEntry = std::function<void(std::function<void()> Run)>;

struct ToolEntries {
    ToolEntry Recorder;
    ToolEntry FwUpdate;
    ToolEntry DeviceCopy;
};

// The tool windows' state, alive for the whole run.
class ToolWindows {
public:
    virtual ~ToolWindows() = default;
};

// Defined by the tools library: makes the tools' state and windows and
// hooks them into Entries and the monitor; the second port's tools are
// parented to Parent.
std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, const MonitorLinks& Monitor, QWidget* Parent,
                                             const ToolEntries& Entries);
