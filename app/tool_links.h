#pragma once
// What the program hands the tool windows: for those of the main window's
// second port (recorder, firmware update, device copy) the shared line
// state and arbiter, the port component ComPort1 with its receive router
// and its gate, and the shared file dialogs; for the editors the monitor; and the
// entries that open the tools. The tools library
// makes its windows from this alone, so nothing here knows a tool.
#include <functional>
#include <memory>

class LineGate;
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
    // Holds each request until the line allows it (tools/second_port.h).
    LineGate& Gate;
    std::function<QFileDialog&()> OpenDialog;
    std::function<QFileDialog&()> SaveDialog;
};

// Where a tool's entry is hooked: the main window's menu item and tool
// button run the function once it is set.
using ToolEntry = std::function<void(std::function<void()> Run)>;

struct ToolEntries {
    ToolEntry Recorder;
    ToolEntry FwUpdate;
    ToolEntry DeviceCopy;
};

// The tool windows' state, alive for the whole run; each window is made
// when it is first opened.
class ToolWindows {
public:
    virtual ~ToolWindows() = default;
    // The monitor window, once made: its menu opens the ramp/soak and menu
    // editors, which use its engine.
    virtual void MonitorMade(TPMonitor& Window) = 0;
};

// Defined by the tools library: makes the tools' state and hooks their
// windows into Entries; the second port's tools are parented to Parent.
// The editors work on the monitor's state.
std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, MonitorState& Monitor, QWidget* Parent,
                                             const ToolEntries& Entries);
