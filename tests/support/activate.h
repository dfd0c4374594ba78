#pragma once
// A window made the one the user works in.
#include <QWidget>

#include "tests/support/event_loop.h"

// The window shown and made the one the user works in, so that clicks and
// keys reach it as on a desktop.
inline bool Activate(QWidget& Window) {
    Window.show();
    Window.activateWindow();
    return PumpUntil([&] { return Window.isActiveWindow(); });
}
