#include "platform/qt_ui_runner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include "platform/exception_display.h"

namespace {
const QEvent::Type kWorkEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class WorkEvent : public QEvent {
public:
    WorkEvent(std::function<void()> Work, std::shared_ptr<TDelivery> Delivery)
        : QEvent(kWorkEvent), work(std::move(Work)), delivery(std::move(Delivery)) {}
    // Work thrown away unrun lets its waiter go.
    ~WorkEvent() override { delivery->DropIfQueued(); }
    std::function<void()> work;
    std::shared_ptr<TDelivery> delivery;
};
}  // namespace

QtUiRunner::QtUiRunner() {
    SetUiRunner(this);
    SetExceptionDisplay(&ShowExceptionBox);
}

QtUiRunner::~QtUiRunner() {
    SetExceptionDisplay(nullptr);
    SetUiRunner(nullptr);
    // Nothing queued may run any more: whoever waits for it is let go.
    QCoreApplication::removePostedEvents(this, kWorkEvent);
}

std::shared_ptr<TDelivery> QtUiRunner::Post(std::function<void()> Work) {
    auto delivery = std::make_shared<TDelivery>();
    QCoreApplication::postEvent(this, new WorkEvent(std::move(Work), delivery));
    return delivery;
}

void QtUiRunner::customEvent(QEvent* Event) {
    if (Event->type() != kWorkEvent) return;
    auto* e = static_cast<WorkEvent*>(Event);
    if (!e->delivery->Begin()) return;
    // An exception never crosses the event loop, and the waiting thread is
    // always released.
    try {
        e->work();
    } catch (const std::exception& ex) {
        ShowException(ex);
    } catch (...) {
        ShowException(std::runtime_error(""));
    }
    e->delivery->Finish();
}

void ShowExceptionBox(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    QTimer::singleShot(0, qApp, [text] { QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text); });
}
