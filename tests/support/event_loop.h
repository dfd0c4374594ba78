#pragma once
// Turning the user-interface event loop in tests, with a deadline.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

// Processes events until Pred holds or the limit passes; the final value of Pred.
template <class Pred>
bool PumpUntil(Pred P, std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
    QElapsedTimer clock;
    clock.start();
    while (!P()) {
        if (clock.elapsed() > Limit.count()) return P();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events for a while (to see that something does not happen).
inline void PumpFor(std::chrono::milliseconds Time) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < Time.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
