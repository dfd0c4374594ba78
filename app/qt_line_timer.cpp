#include "app/qt_line_timer.h"

#include <chrono>
#include <thread>
#include <utility>

QtLineTimer::QtLineTimer(std::function<void()> Elapsed) {
    timer_.setSingleShot(true);
    // The waits are a few milliseconds: the coarse timer could halve them.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(Elapsed));
}

void QtLineTimer::Start(int64_t Us) { timer_.start(static_cast<int>((Us + 999) / 1000)); }

void QtLineTimer::Stop() { timer_.stop(); }

void QtLineTimer::Pause(int64_t Us) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + microseconds(Us);
    // A sleep may overshoot by the system's timer slack: it stops short,
    // and the last stretch is waited out on the clock.
    constexpr microseconds slack{100};
    if (microseconds(Us) > slack) std::this_thread::sleep_for(microseconds(Us) - slack);
    while (steady_clock::now() < end) {
    }
}
