#pragma once
// The application: the state that the windows share, and the windows.
#include <filesystem>
#include <memory>
#include <string>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_state.h"

class PortCatalog;
class ToolWindows;
class QApplication;
class TMainForm;
class TPMonitor;

// The program's title and help-file text.
void SetUpApplication(QApplication& App);

class AppContext {
public:
    // SettingsDir: the folder of the settings file (the working directory).
    AppContext(const PortCatalog& Catalog, std::filesystem::path SettingsDir);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    LinkState State;
    LinkArbiter Arbiter;

    MonitorState Monitor;

    TMainForm& MainForm() { return *mainForm_; }
    // Made when it is first asked for: the user may never open it.
    TPMonitor& PMonitor();

    // Tells the user about refused port-list entries, then shows the main
    // window; nothing else is shown and no port is opened.
    void Start();

private:
    std::filesystem::path settingsDir_;
    std::string portListError_;
    std::unique_ptr<TMainForm> mainForm_;
    // Shown from the main window's "MONITOR" entry; once made, it lives to
    // the end of the run. It goes after the tools, whose editors hand their
    // hooks back to it.
    std::unique_ptr<TPMonitor> monitor_;
    std::unique_ptr<ToolWindows> tools_;
};
