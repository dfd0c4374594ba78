#pragma once
// Turning the user-interface event loop in tests, with a deadline. The loop
// sleeps until an event comes; a short timer wakes it now and then, because
// a condition may also change on another thread without any event.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace test_loop {
constexpr int kLookMs = 5;

// Blocks in the event loop until Done() holds or Limit has passed.
template <class Done>
void Turn(Done D, std::chrono::milliseconds Limit) {
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    look.start(kLookMs);
    while (!D() && clock.elapsed() < Limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
}  // namespace test_loop

// Processes events until Pred holds or the limit passes; the final value of Pred.
template <class Pred>
bool PumpUntil(Pred P, std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
    test_loop::Turn(P, Limit);
    return P();
}

// Processes events for a while (to see that something does not happen).
inline void PumpFor(std::chrono::milliseconds Time) {
    test_loop::Turn([] { return false; }, Time);
}
