#include "monitor/qt_gap_timer.h"

#include <utility>

QtGapTimer::QtGapTimer(std::function<void()> Elapsed) {
    timer_.setSingleShot(true);
    // The gap is a few milliseconds: the coarse timer could halve it.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(Elapsed));
}

void QtGapTimer::Start(int Ms) { timer_.start(Ms); }

void QtGapTimer::Stop() { timer_.stop(); }
