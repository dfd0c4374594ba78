// tccomm: configures and monitors temperature controllers on one serial line.
#include <QApplication>

#include <filesystem>
#include <stdexcept>

#include "app/app_context.h"
#include "app/comm_settings.h"
#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "serial/com_select_form.h"
#include "serial/event_loop_yield.h"

namespace {
// The display's box needs the event loop; closing it, the last window, ends it.
void ShowAndWait(QApplication& App, const std::exception& e) {
    ShowException(e);
    App.exec();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    QtUiRunner runner;
    InstallPortChooser();
    InstallEventLoopYield();
    try {
        // COM numbers above the ones the windows offer are refused, and said so.
        AppContext context(PortCatalog::FromSystem(MaxComPort), std::filesystem::current_path());
        context.Start();
        app.exec();
    } catch (const std::exception& e) {
        ShowAndWait(app, e);
    } catch (...) {
        ShowAndWait(app, std::runtime_error(""));
    }
    return 0;
}
