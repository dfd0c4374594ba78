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

void QtLineTimer::Pause(int64_t Us) { std::this_thread::sleep_for(std::chrono::microseconds(Us)); }
