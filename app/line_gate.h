#pragma once
// Holds a tool's next request until its line allows it (see
// app/line_discipline.h): the request goes at once when the line is quiet,
// else from the timer on the user-interface thread, which is never held up
// for more than the last short stretch.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class LineDiscipline;
class LineTimer;

class LineGate {
public:
    // Line keeps the discipline of the port; Unread tells how many bytes the
    // port holds that no trigger event has handed over yet; Timer calls
    // Elapsed.
    LineGate(LineDiscipline& Line, LineTimer& Timer, std::function<uint32_t()> Unread);
    LineGate(const LineGate&) = delete;
    LineGate& operator=(const LineGate&) = delete;

    // Go sends Frame once the line allows it and LeastUs have passed: now,
    // or later from the timer. One request waits at a time: a new one takes
    // the place of one still waiting.
    void Send(std::span<const uint8_t> Frame, std::function<void()> Go, int64_t LeastUs = 0);
    // The timer ran out.
    void Elapsed();
    // The request waiting is not sent.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(go_); }

    // A wait this short is paused through rather than timed.
    static constexpr int64_t PauseLimitUs = 2000;

private:
    void Try();

    LineDiscipline& line_;
    LineTimer& timer_;
    std::function<uint32_t()> unread_;
    std::vector<uint8_t> frame_;
    std::function<void()> go_;
    // When the request would go were the line quiet.
    int64_t notBeforeUs_ = 0;
};
