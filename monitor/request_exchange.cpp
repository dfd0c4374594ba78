#include "monitor/request_exchange.h"

#include <algorithm>
#include <span>

#include "monitor/request_frame.h"
#include "serial/ticks.h"
#include "serial/triggers.h"

RequestExchange::RequestExchange(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, GapTimer& Gap,
                                 const platform::Clock& Clock)
    : state_(State), settings_(Settings), line_(Line), gap_(Gap), clock_(Clock), discipline_(Clock) {}

void RequestExchange::PortOpened() {
    discipline_.Reset();
    discipline_.SetLine(settings_);
}

void RequestExchange::PortClosing() {
    gap_.Stop();
    waiting_ = false;
    state_.RequestOutstanding = false;
}

void RequestExchange::DisarmReplyTimer() { line_.SetTimerTrigger(state_.ReplyTimerHandle, 0, false); }

void RequestExchange::Send(uint8_t Function, uint16_t Register, uint16_t Data) {
    MonitorState& s = state_;
    builtAt_ = clock_.NowMs();
    s.MonitorRxBuf.fill(0);
    const uint8_t station = s.BroadcastActive ? 0 : static_cast<uint8_t>(s.StationAddress & 0xFF);
    const RequestFrame frame = BuildRequestFrame(settings_.CommMode, station, Function, Register, Data);
    s.TxBuf = frame.Bytes;
    s.TxCount = frame.Count;
    s.RequestReplyLength = frame.ReplyLength;
    s.MonitorReplyTicks = ReplyTicks(settings_.CommMode, s.BroadcastActive, s.UnlockPending || s.WritePending);
    // Controllers on one RTU line get a pause between frames.
    gapRule_ = Rtu() && s.RunningCount >= 2;
    waiting_ = true;
    TrySend();
}

void RequestExchange::GapElapsed() {
    if (!waiting_) return;
    if (!line_.IsOpen()) {
        waiting_ = false;
        return;
    }
    TrySend();
}

void RequestExchange::DropWaiting() {
    gap_.Stop();
    waiting_ = false;
}

void RequestExchange::TrySend() {
    int wait = discipline_.WaitMs(line_.Unread());
    if (gapRule_) wait = std::max(wait, static_cast<int>(builtAt_ + RtuGapMs - clock_.NowMs()));
    if (wait > 0) {
        // The user interface is not held up while the line must stay quiet.
        gap_.Start(wait);
        return;
    }
    waiting_ = false;
    Transmit();
}

void RequestExchange::Transmit() {
    MonitorState& s = state_;
    s.MonitorRxCount = 0;
    s.MonitorRxBuf.fill(0);
    s.RxDiscardCount = 0;
    s.RtuExtensionUsed = false;
    line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
    // Set before the frame goes: should the layer refuse it, the time-out
    // still comes and the conversation goes on from there.
    s.RequestOutstanding = true;
    discipline_.Sent(static_cast<size_t>(s.TxCount), static_cast<int>(s.MonitorReplyTicks * TickMs));
    line_.PutBlock(s.TxBuf.data(), static_cast<uint16_t>(s.TxCount));
}

RequestExchange::Event RequestExchange::Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    if (Msg == TriggerAvailMsg) return TakeCharacters(Data);
    if (Msg == TriggerTimerMsg && TriggerHandle == state_.ReplyTimerHandle) return ReplyTimeout();
    return Event::None;
}

RequestExchange::Event RequestExchange::TakeCharacters(uint16_t Count) {
    MonitorState& s = state_;
    DisarmReplyTimer();
    bool complete = false;
    size_t awaited = 0;
    for (uint16_t i = 0; i < Count; ++i) {
        const uint8_t c = line_.GetChar();
        // Nothing was asked for, or the frame has ended: not part of an
        // answer.
        if (!s.RequestOutstanding || complete) continue;
        ++awaited;
        if (s.MonitorRxCount >= RxBufSize) {
            // Longer than any reply: the rest is dropped until the line goes
            // quiet, so that none of it lands in the next reply.
            ++s.RxDiscardCount;
            continue;
        }
        s.MonitorRxBuf[s.MonitorRxCount++] = c;
        s.LastRxChar = c;
        complete = FrameComplete();
    }
    discipline_.Heard(awaited, true);
    discipline_.Heard(Count - awaited, false);
    if (!s.RequestOutstanding) return Event::None;
    if (!complete) {
        // Each character restarts the time-out.
        line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
        return Event::None;
    }
    return Ended(Event::Answer);
}

bool RequestExchange::FrameComplete() const {
    if (!Rtu()) return state_.LastRxChar == '\n';
    return RtuAnswerWhole(std::span<const uint8_t>(state_.MonitorRxBuf.data(), state_.MonitorRxCount));
}

RequestExchange::Event RequestExchange::ReplyTimeout() {
    MonitorState& s = state_;
    // Its request was done with already.
    if (!s.RequestOutstanding) return Event::None;
    DisarmReplyTimer();
    if (s.CloseDeferred) return Ended(Event::Close);
    if (s.RxDiscardCount > 0) {
        s.MonitorRxCount = 0;
        return Ended(Event::Overrun);
    }
    if (Rtu() && s.MonitorRxCount > 0) {
        if (s.MonitorRxCount < s.RequestReplyLength && !s.RtuExtensionUsed) {
            // A short RTU reply gets one more time-out to complete.
            s.RtuExtensionUsed = true;
            line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
            return Event::None;
        }
        s.RtuExtensionUsed = false;
        // An answer of no length of its own ends when the line goes quiet.
        return Ended(Event::Answer);
    }
    if (s.BroadcastActive) return Ended(Event::BroadcastEnd);
    s.MonitorRxCount = 0;
    return Ended(Event::TimedOut);
}

RequestExchange::Event RequestExchange::Ended(Event What) {
    state_.RequestOutstanding = false;
    return state_.CloseDeferred ? Event::Close : What;
}
