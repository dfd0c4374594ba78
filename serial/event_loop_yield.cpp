#include "serial/event_loop_yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "serial/ticks.h"

namespace {
// Notes a request to quit and keeps it from the pass.
class QuitWatch : public QObject {
public:
    bool Quit = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::Quit || Watched != QCoreApplication::instance()) return false;
        Quit = true;
        return true;
    }
};

int EventLoopPass() {
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // The windows' loop only: the layer's own threads have nothing to pump.
    if (!app || !dispatcher || QThread::currentThread() != app->thread()) return 0;
    QuitWatch watch;
    app->installEventFilter(&watch);
    const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&watch);
    if (watch.Quit) {
        QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
        return QuitMessage;
    }
    return handled ? 1 : 0;
}
}  // namespace

void InstallEventLoopYield() { SetYieldHook(&EventLoopPass); }
