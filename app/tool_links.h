#pragma once
// What the main window hands the tool windows of its second port
// (recorder, firmware update, device copy): the shared line state and
// arbiter, the port component ComPort1 with its receive router, the shared
// file dialogs, and the entries that open the tools. The tools library
// makes its windows from this alone, so nothing here knows a tool.
#include <functional>
#include <memory>

class LinkArbiter;
class Port1Router;
class QFileDialog;
class QWidget;
class TCustomComPort;
struct LinkState;

struct ToolLinks {
    LinkState& State;
    LinkArbiter& Arbiter;
    TCustomComPort& Port1;
    Port1Router& Router;
    std::function<QFileDialog&()> OpenDialog;
    std::function<QFileDialog&()> SaveDialog;
};

// Where a tool's entry is hooked: the main window's menu item and tool
// button run the function once it is set.
using ToolEntry = std::function<void(std::function<void()> Run)>;

struct ToolEntries {
    ToolEntry Recorder;
};

// The tool windows' state, alive for the whole run.
class ToolWindows {
public:
    virtual ~ToolWindows() = default;
};

// Defined by the tools library: makes the tools' state and hooks their
// windows, parented to Parent, into Entries.
std::unique_ptr<ToolWindows> MakeToolWindows(const ToolLinks& Links, QWidget* Parent, const ToolEntries& Entries);
