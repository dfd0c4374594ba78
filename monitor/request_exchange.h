#pragma once
// One request at a time on the monitor's port: the frame goes out when the
// line allows it (the discipline of app/line_discipline.h, and the pause
// between RTU requests to several controllers), its answer is collected from
// the port's trigger events, from its first byte until it is whole, and the
// reply time-out, with RTU's one extension for a short answer, ends the
// wait. What the answer means is the request engine's. Widget-free: fed
// trigger events and the line's timer, it says what happened.
#include <cstdint>

#include "app/comm_settings.h"
#include "app/line_discipline.h"
#include "app/line_gate.h"
#include "app/line_timer.h"
#include "monitor/monitor_line.h"
#include "monitor/monitor_state.h"

class RequestExchange {
public:
    // What a trigger event brought.
    enum class Event {
        None,          // nothing to act on
        Answer,        // an answer is whole in MonitorRxBuf
        TimedOut,      // no answer came
        Overrun,       // more came than any answer holds
        BroadcastEnd,  // the silence after a broadcast
        Close,         // the window's close waited for this end
    };

    RequestExchange(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, LineTimer& Timer,
                    const platform::Clock& Clock);
    RequestExchange(const RequestExchange&) = delete;
    RequestExchange& operator=(const RequestExchange&) = delete;

    // The port's reply timer was added: the line starts afresh.
    void PortOpened();
    // Nothing can answer a closed port: a request out or waiting is
    // forgotten.
    void PortClosing();

    // Builds the request to StationAddress (station 0 during a broadcast)
    // and sends it when the line allows: at once, or when the line's timer
    // has run.
    void Send(uint8_t Function, uint16_t Register, uint16_t Data);
    // The line's timer ran out: the request waiting goes if the line now
    // lets it.
    void GapElapsed();
    // A request is built and waits for the line.
    bool Waiting() const { return gate_.Waiting(); }
    // The waiting request is not sent after all.
    void DropWaiting() { gate_.Cancel(); }
    // A request is out or waits for the line.
    bool Busy() const { return state_.RequestOutstanding || Waiting(); }

    // The port's trigger handler: data available (Data unread bytes) and the
    // reply timer.
    Event Trigger(uint32_t Msg, uint16_t TriggerHandle, uint16_t Data);

private:
    bool Rtu() const { return settings_.CommMode == CommMode::Rtu; }
    void Transmit();
    // Keeps one byte of the answer.
    Took Take(uint8_t Byte);
    Event TakeCharacters(uint16_t Count);
    bool FrameComplete() const;
    Event ReplyTimeout();
    void DisarmReplyTimer();
    // The frame ended; the window may have asked to close meanwhile.
    Event Ended(Event What);

    MonitorState& state_;
    const CommSettings& settings_;
    MonitorLine& line_;
    LineDiscipline discipline_;
    LineGate gate_;
};
