#pragma once
// What the main window hands a tool window of its second port (recorder,
// firmware update, device copy): the shared line state and arbiter, the
// port component ComPort1 with its receive router, and the shared file
// dialogs.
#include <functional>

class LinkArbiter;
class Port1Router;
class QFileDialog;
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
