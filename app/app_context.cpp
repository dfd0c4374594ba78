/*
 * Builds the windows around one shared LinkState, LinkArbiter and MonitorState. The constructor
 * makes the main window and wires its menu hooks to the protocol settings window, the tool windows
 * and the monitor. Start then shows the main window. The monitor window is made only when its hook
 * first runs, and it is then handed to the tools, which by that time always exist.
 */
#include "app/app_context.h"

#include <QApplication>

#include <utility>

#include "app/main_form.h"
#include "app/message_box.h"
#include "app/run_protocol_window.h"
#include "app/tool_links.h"
#include "monitor/monitor_form.h"
#include "platform/port_catalog.h"

void SetUpApplication(QApplication& App) {
    // The application's title, which message boxes carry. Not its display
    // name: the window system would append that to every window's caption.
    App.setApplicationName(QStringLiteral("Temperature controller communication utility"));
    // There is no help file; the text is kept as the program has it.
    App.setProperty("HelpFile", QStringLiteral("For temperature controller"));
}

// The public State, Arbiter and Monitor members and settingsDir_ are declared before mainForm_, so
// they are built before the main window that is given them.
AppContext::AppContext(const PortCatalog& Catalog, std::filesystem::path SettingsDir)
    : settingsDir_(std::move(SettingsDir)),
      portListError_(Catalog.Error()),
      mainForm_(std::make_unique<TMainForm>(State, Arbiter, Catalog, settingsDir_)) {
    TMainForm& form = *mainForm_;
    // The hook captures the form and this object. Both live as long as this object does, because
    // mainForm_ owns the form.
    form.SetRunSettingsWindow(
        [this, &form] { RunProtocolWindow(&form, State, Arbiter, form.MainLink(), settingsDir_); });
    // The dialogs are passed as getters, so each use asks the main window for its current dialog.
    const ToolLinks links{State,
                          Arbiter,
                          form.ComPort1,
                          form.Port1(),
                          form.Gate1(),
                          [&form]() -> QFileDialog& { return form.OpenDialog1(); },
                          [&form]() -> QFileDialog& { return form.SaveDialog1(); }};
    // Each setter installs one tool's launcher into the main window: recorder, firmware update,
    // device copy.
    tools_ = MakeToolWindows(links, Monitor, &form,
                             {[&form](std::function<void()> Run) { form.SetRunRecorder(std::move(Run)); },
                              [&form](std::function<void()> Run) { form.SetRunFwUpdate(std::move(Run)); },
                              [&form](std::function<void()> Run) { form.SetRunDeviceCopy(std::move(Run)); }});
    // The same hook opens the monitor the first time and brings an already open monitor to the
    // front on later calls.
    form.SetRunMonitorWindow([this] {
        TPMonitor& monitor = PMonitor();
        monitor.show();
        monitor.raise();
        monitor.activateWindow();
    });
}

TPMonitor& AppContext::PMonitor() {
    // Only the first call makes the window, gives it the main window's file dialogs and tells the
    // tools about it, so the tools hear of one monitor only.
    if (!monitor_) {
        monitor_ = std::make_unique<TPMonitor>(Monitor, State, Arbiter);
        TMainForm& form = *mainForm_;
        monitor_->SetFileDialogs([&form]() -> QFileDialog& { return form.OpenDialog1(); },
                                 [&form]() -> QFileDialog& { return form.SaveDialog1(); });
        tools_->MonitorMade(*monitor_);
    }
    return *monitor_;
}

AppContext::~AppContext() = default;

void AppContext::Start() {
    // Before the main window, so that its settings window comes after it.
    if (!portListError_.empty()) ShowMessage(nullptr, QString::fromStdString(portListError_));
    mainForm_->show();
}
