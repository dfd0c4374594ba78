#include "app/line_gate.h"

#include <algorithm>
#include <utility>

#include "app/line_discipline.h"
#include "app/line_timer.h"

LineGate::LineGate(LineDiscipline& Line, LineTimer& Timer, std::function<uint32_t()> Unread)
    : line_(Line), timer_(Timer), unread_(std::move(Unread)) {}

void LineGate::Send(std::span<const uint8_t> Frame, std::function<void()> Go, int64_t LeastUs) {
    frame_.assign(Frame.begin(), Frame.end());
    go_ = std::move(Go);
    notBeforeUs_ = line_.Clock().NowUs() + LeastUs;
    timer_.Stop();
    Try();
}

void LineGate::Elapsed() { Try(); }

void LineGate::Cancel() {
    timer_.Stop();
    go_ = nullptr;
}

void LineGate::Try() {
    while (go_) {
        const uint32_t unread = unread_();
        const int64_t wait =
            std::max(line_.WaitUs(unread, frame_, notBeforeUs_), notBeforeUs_ - line_.Clock().NowUs());
        if (wait <= 0) break;
        if (wait > PauseLimitUs) {
            // The timer may come late by a little: it wakes short of the end,
            // and the rest is paused through.
            timer_.Start(wait - PauseLimitUs / 2);
            return;
        }
        if (unread > 0) {
            // The bytes waiting must be read first, off the event loop.
            timer_.Start(wait);
            return;
        }
        timer_.Pause(wait);
    }
    if (!go_) return;
    const std::function<void()> go = std::exchange(go_, nullptr);
    go();
}
