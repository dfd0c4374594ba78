#include "app/line_gate.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"

LineGate::LineGate(std::function<int()> WaitMs) : waitMs_(std::move(WaitMs)) {
    timer_.setSingleShot(true);
    // The RTU silence is a few milliseconds: the coarse timer could halve it.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Try(); });
}

void LineGate::Send(std::function<void()> Send, int LeastMs) {
    pending_ = std::move(Send);
    notBefore_ = platform::SteadyClock().NowMs() + LeastMs;
    Try();
}

void LineGate::Cancel() {
    timer_.stop();
    pending_ = nullptr;
}

void LineGate::Try() {
    if (!pending_) return;
    const int64_t least = notBefore_ - platform::SteadyClock().NowMs();
    const int wait = std::max(waitMs_(), static_cast<int>(std::max<int64_t>(least, 0)));
    if (wait > 0) {
        timer_.start(wait);
        return;
    }
    const std::function<void()> send = std::exchange(pending_, nullptr);
    send();
}
