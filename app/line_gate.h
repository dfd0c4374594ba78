#pragma once
// Holds a tool's next request until its port's line allows it (see
// app/line_discipline.h): the request goes at once when the line is quiet,
// else from the gate's timer on the user-interface thread, which is never
// held up meanwhile.
#include <QTimer>

#include <cstdint>
#include <functional>

class LineDiscipline;
class TCustomComPort;
struct CommSettings;

class LineGate {
public:
    // Line keeps the discipline of Port, set up as the port is and framed
    // as Settings say.
    LineGate(TCustomComPort& Port, LineDiscipline& Line, const CommSettings& Settings);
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

    // How long the line wants the next request to wait; 0: it may go now.
    int WaitMs();

    TCustomComPort& port_;
    LineDiscipline& line_;
    const CommSettings& settings_;
    std::function<void()> pending_;
    int64_t notBefore_ = 0;
    QTimer timer_;
};
