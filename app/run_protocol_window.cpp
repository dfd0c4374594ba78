#include "app/run_protocol_window.h"

#include <QPointer>

#include "app/protocol_form.h"

void RunProtocolWindow(QWidget* Parent, LinkState& State, LinkArbiter& Arbiter, const MainPortLink& MainPort,
                       const std::filesystem::path& SettingsDir) {
    // Guarded: the parent may take the window with it while it runs.
    QPointer<TProtocol> window = new TProtocol(State, Arbiter, MainPort, SettingsDir, Parent);
    window->exec();
    delete window;
}
