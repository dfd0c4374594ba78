#include "app/line_gate.h"

#include <algorithm>
#include <utility>

#include "app/comm_settings.h"
#include "app/line_discipline.h"
#include "app/port_setup.h"
#include "platform/clock.h"

LineGate::LineGate(TCustomComPort& Port, LineDiscipline& Line, const CommSettings& Settings)
    : port_(Port), line_(Line), settings_(Settings) {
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

int LineGate::WaitMs() {
    line_.SetLine(LineOfPort(port_, settings_.CommMode));
    return line_.WaitMs(UnreadOf(port_));
}

void LineGate::Try() {
    if (!pending_) return;
    const int64_t least = notBefore_ - platform::SteadyClock().NowMs();
    const int wait = std::max(WaitMs(), static_cast<int>(std::max<int64_t>(least, 0)));
    if (wait > 0) {
        timer_.start(wait);
        return;
    }
    const std::function<void()> send = std::exchange(pending_, nullptr);
    send();
}
