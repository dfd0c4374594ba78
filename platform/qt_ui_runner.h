#pragma once
// The user-interface bridge: work handed over by the serial layer's threads
// runs on the thread of this object (the user-interface thread), in order.
#include <QObject>

#include "platform/ui_runner.h"

class QtUiRunner : public QObject, public TUiRunner {
public:
    // Installs itself as the process's runner for its lifetime.
    QtUiRunner();
    ~QtUiRunner() override;
    std::shared_ptr<TDelivery> Post(std::function<void()> Work) override;

protected:
    void customEvent(QEvent* Event) override;
};

// The standard exception display of the windowed program: a message box
// with the exception's text, shown once the current handler has returned.
void ShowExceptionBox(const std::exception& e);
