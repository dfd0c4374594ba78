#include "monitor/request_exchange.h"

#include <span>
#include <vector>

#include "monitor/request_frame.h"
#include "serial/ticks.h"
#include "serial/triggers.h"

RequestExchange::RequestExchange(MonitorState& State, const CommSettings& Settings, MonitorLine& Line,
                                 LineTimer& Timer, const platform::Clock& Clock)
    : state_(State), settings_(Settings), line_(Line), discipline_(Clock),
      gate_(discipline_, Timer, [&Line] { return Line.Unread(); }) {}

void RequestExchange::PortOpened() {
    discipline_.SetLine(settings_);
    discipline_.PortOpened();
}

void RequestExchange::PortClosing() {
    gate_.Cancel();
    state_.RequestOutstanding = false;
}

void RequestExchange::DisarmReplyTimer() { line_.SetTimerTrigger(state_.ReplyTimerHandle, 0, false); }

void RequestExchange::Send(uint8_t Function, uint16_t Register, uint16_t Data) {
    MonitorState& s = state_;
    s.MonitorRxBuf.fill(0);
    const uint8_t station = s.BroadcastActive ? 0 : static_cast<uint8_t>(s.StationAddress & 0xFF);
    const RequestFrame frame = BuildRequestFrame(settings_.CommMode, station, Function, Register, Data);
    s.TxBuf = frame.Bytes;
    s.TxCount = frame.Count;
    s.RequestReplyLength = frame.ReplyLength;
    s.MonitorReplyTicks = ReplyTicks(settings_.CommMode, s.BroadcastActive, s.UnlockPending || s.WritePending);
    // Controllers on one RTU line get a pause between frames, counted from
    // now.
    const int64_t least = Rtu() && s.RunningCount >= 2 ? RtuGapMs * 1000LL : 0;
    gate_.Send(std::span<const uint8_t>(s.TxBuf.data(), static_cast<size_t>(s.TxCount)), [this] { Transmit(); },
               least);
}

void RequestExchange::GapElapsed() {
    if (!line_.IsOpen()) {
        gate_.Cancel();
        return;
    }
    gate_.Elapsed();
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
    const std::span<const uint8_t> frame(s.TxBuf.data(), static_cast<size_t>(s.TxCount));
    discipline_.Sent(frame, static_cast<int>(s.MonitorReplyTicks * TickMs));
    line_.PutBlock(frame.data(), static_cast<uint16_t>(frame.size()));
}

RequestExchange::Event RequestExchange::Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    if (Msg == TriggerAvailMsg) return TakeCharacters(Data);
    if (Msg == TriggerTimerMsg && TriggerHandle == state_.ReplyTimerHandle) return ReplyTimeout();
    return Event::None;
}

Took RequestExchange::Take(uint8_t Byte) {
    MonitorState& s = state_;
    const bool begun = s.MonitorRxCount > 0 || s.RxDiscardCount > 0;
    if (!begun && !StartsAnswer(settings_.CommMode, Byte)) return Took::Dropped;
    if (s.MonitorRxCount >= RxBufSize) {
        // Longer than any reply: the rest is dropped until the line goes
        // quiet, so that none of it lands in the next reply.
        ++s.RxDiscardCount;
        return Took::Kept;
    }
    s.MonitorRxBuf[s.MonitorRxCount++] = Byte;
    s.LastRxChar = Byte;
    return FrameComplete() ? Took::Whole : Took::Kept;
}

RequestExchange::Event RequestExchange::TakeCharacters(uint16_t Count) {
    MonitorState& s = state_;
    std::vector<uint8_t> bytes(Count);
    for (uint8_t& byte : bytes) byte = line_.GetChar();
    bool answered = false;
    const bool whole = discipline_.Deliver(bytes, s.RequestOutstanding, [&](uint8_t Byte) {
        const Took took = Take(Byte);
        answered = answered || took != Took::Dropped;
        return took;
    });
    // Bytes before an answer begins do not keep its time-out off.
    if (!answered) return Event::None;
    if (!whole) {
        // Each character restarts the time-out, up to the answer's own
        // length: what a noisy line adds past it does not keep the exchange
        // open.
        if (s.MonitorRxCount + s.RxDiscardCount <= s.RequestReplyLength)
            line_.SetTimerTrigger(s.ReplyTimerHandle, s.MonitorReplyTicks, true);
        return Event::None;
    }
    DisarmReplyTimer();
    discipline_.Ended();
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
    if (s.CloseDeferred) {
        discipline_.Missed();
        return Ended(Event::Close);
    }
    if (s.RxDiscardCount > 0) {
        // More came than any answer holds, and then the line fell quiet.
        discipline_.Ended();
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
        // An answer of no length of its own ends when the line goes quiet;
        // one that stopped short of its length may have the rest to come.
        if (s.MonitorRxCount < s.RequestReplyLength)
            discipline_.Missed();
        else
            discipline_.Ended();
        return Ended(Event::Answer);
    }
    if (s.BroadcastActive) {
        // Nobody answers a broadcast.
        discipline_.Ended();
        return Ended(Event::BroadcastEnd);
    }
    discipline_.Missed();
    s.MonitorRxCount = 0;
    return Ended(Event::TimedOut);
}

RequestExchange::Event RequestExchange::Ended(Event What) {
    state_.RequestOutstanding = false;
    return state_.CloseDeferred ? Event::Close : What;
}
