// tccomm's start-up as the program does it, up to its main window shown and
// one turn of the event loop. Run it in a folder that holds a settings file,
// or the settings window opens and waits.
#include <QApplication>
#include <QTimer>

#include <filesystem>

#include "app/app_context.h"
#include "app/comm_settings.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "serial/com_select_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    QtUiRunner runner;
    InstallPortChooser();
    AppContext context(PortCatalog::FromSystem(MaxComPort), std::filesystem::current_path());
    context.Start();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
