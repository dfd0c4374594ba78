#pragma once
// Holds a tool's next request until its line allows it (see
// app/line_discipline.h): the request goes at once when the line is quiet,
// else from the gate's timer on the user-interface thread, which is never
// held up meanwhile.
#include <QTimer>

#include <cstdint>
#include <functional>

class LineGate {
public:
    // WaitMs: how long the line wants the next request to wait, 0 when it
    // may go now.
    explicit LineGate(std::function<int()> WaitMs);
    LineGate(const LineGate&) = delete;
    LineGate& operator=(const LineGate&) = delete;

    // Send runs once the line allows a request and at least LeastMs have
    // passed: now, or later from the timer. One request waits at a time: a
    // new one takes the place of one still waiting.
    void Send(std::function<void()> Send, int LeastMs = 0);
    // The request waiting is not sent.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(pending_); }

private:
    void Try();

    std::function<int()> waitMs_;
    std::function<void()> pending_;
    int64_t notBefore_ = 0;
    QTimer timer_;
};
