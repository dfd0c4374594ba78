/*
 * Routes ComPort1's received bytes and timer expiries to the one tool waiting for a reply, and
 * decides when that reply ends. Expect picks the waiter, and Sent records the reply length to
 * foresee. Received passes each byte through the line discipline to Take. Received and
 * TimerExpired return the timer settings and the finished tool, which Deliver then calls back.
 * Each tool's count, timer and ticks live in Port1State and are reached through kFields.
 */
#include "app/port1_router.h"

#include "app/modbus_frames.h"
#include "serial/ticks.h"

namespace {
constexpr uint8_t LineFeed = '\n';
// A boot-loader reply: SOH, command, length, status, sum; one byte more
// for the commands 5 and 7.
constexpr int BootReplyLength = 5;
constexpr int LongBootReplyLength = 6;

size_t Index(Port1Tool Tool) { return static_cast<size_t>(Tool); }

// Each tool's count, timer trigger and ticks, in the order of Port1Tool.
struct ToolFields {
    int Port1State::*Count;
    uint16_t Port1State::*Timer;
    int Port1State::*Ticks;
};
// The rows must follow Port1Tool's order, since Index picks the row.
constexpr ToolFields kFields[Port1ToolCount] = {
    {&Port1State::Port1RxCount, &Port1State::RecorderTimer, &Port1State::RecorderReplyTicks},
    {&Port1State::FwRxCount, &Port1State::FwTimer, &Port1State::FwReplyTicks},
    {&Port1State::CopyRxCount, &Port1State::CopyTimer, &Port1State::CopyReplyTicks},
};
}  // namespace

Port1Router::Port1Router(const CommSettings& Settings, const platform::Clock& Clock)
    : settings_(Settings), line_(Clock) {}

void Port1Router::PortOpened() { line_.PortOpened(); }

void Port1Router::Sent(Port1Tool Tool, std::span<const uint8_t> Frame) {
    // A boot-loader request gets the longer reply length, since which of the two comes is known
    // only from the reply's command byte.
    replyLength_ = BootLoaderFrame(Tool) ? LongBootReplyLength : AnswerLengthOf(settings_.CommMode, Frame);
    line_.Sent(Frame, static_cast<int>(Ticks(Tool) * TickMs));
}

void Port1Router::Attach(Port1Tool Tool, Port1Client& Client) { clients_[Index(Tool)] = &Client; }

void Port1Router::Detach(Port1Tool Tool) {
    clients_[Index(Tool)] = nullptr;
    Cancel(Tool);
}

void Port1Router::Cancel(Port1Tool Tool) {
    if (waiter_ == Tool) waiter_.reset();
}

bool Port1Router::Expect(Port1Tool Tool) {
    // A lower enum value is a higher priority; the same tool, or one above the waiter, takes over.
    if (waiter_ && *waiter_ < Tool) return false;
    Count(Tool) = 0;
    // The buffer is shared by all three tools, so a takeover discards what the replaced waiter had
    // collected.
    state_.Port1RxBuf.fill(0);
    waiter_ = Tool;
    return true;
}

int& Port1Router::Count(Port1Tool Tool) { return state_.*kFields[Index(Tool)].Count; }

uint16_t Port1Router::Timer(Port1Tool Tool) const { return state_.*kFields[Index(Tool)].Timer; }

int Port1Router::Ticks(Port1Tool Tool) const { return state_.*kFields[Index(Tool)].Ticks; }

std::span<const uint8_t> Port1Router::Reply(Port1Tool Tool) {
    return std::span<const uint8_t>(state_.Port1RxBuf).first(static_cast<size_t>(Count(Tool)));
}

bool Port1Router::BootLoaderFrame(Port1Tool Tool) const {
    return Tool == Port1Tool::Firmware && state_.FwStep >= FwFirstBootLoaderStep;
}

Took Port1Router::Take(Port1Tool Tool, uint8_t Byte) {
    int& count = Count(Tool);
    auto& buf = state_.Port1RxBuf;
    const CommMode mode = settings_.CommMode;
    if (BootLoaderFrame(Tool)) {
        // Whatever comes before the frame's SOH is line noise.
        if (count == 0 && Byte != BootLoaderSoh) return Took::Dropped;
        buf[static_cast<size_t>(count++)] = Byte;
        // Example: a reply whose command byte is 7 is whole at its sixth byte, and any other at
        // its fifth.
        const bool longReply = count > 1 && (buf[1] == 5 || buf[1] == 7);
        return count >= (longReply ? LongBootReplyLength : BootReplyLength) ? Took::Whole : Took::Kept;
    }
    if (count == 0 && !StartsAnswer(mode, Byte)) return Took::Dropped;
    buf[static_cast<size_t>(count++)] = Byte;
    if (mode == CommMode::Ascii) return Byte == LineFeed ? Took::Whole : Took::Kept;
    // The firmware update's Modbus frames in RTU end only by their timer.
    if (Tool == Port1Tool::Firmware) return Took::Kept;
    return RtuAnswerWhole(std::span<const uint8_t>(buf.data(), static_cast<size_t>(count))) ? Took::Whole
                                                                                               : Took::Kept;
}

Port1Outcome Port1Router::End(Port1Tool Tool, int Result, Port1Outcome Outcome) {
    waiter_.reset();
    // After a time-out the reply may yet come.
    if (Result == Port1TimedOut)
        line_.Missed();
    else
        line_.Ended();
    state_.Port1Result = Result;
    Outcome.Done = Tool;
    return Outcome;
}

Port1Outcome Port1Router::Received(std::span<const uint8_t> Bytes) {
    Port1Outcome out;
    bool answered = false;
    bool full = false;
    const bool whole = line_.Deliver(Bytes, waiter_.has_value(), [&](uint8_t Byte) {
        // The buffer already holds BufferSize bytes, so the reply ends as Port1BadFrame rather
        // than growing.
        if (static_cast<size_t>(Count(*waiter_)) == Port1State::BufferSize) {
            full = true;
            return Took::Whole;
        }
        state_.Port1LastByte = Byte;
        const Took took = Take(*waiter_, Byte);
        answered = answered || took != Took::Dropped;
        return took;
    });
    // Bytes before a reply begins do not keep its time-out off.
    if (!answered && !full) return out;
    const Port1Tool tool = *waiter_;
    const uint16_t timer = Timer(tool);
    if (whole) {
        out.Timers.push_back({timer, 0});
        return End(tool, full ? Port1BadFrame : Port1Complete, out);
    }
    // Disarming and then rearming restarts the timer. Example: an RTU read of 10 words foresees 25
    // bytes, so a 26th byte no longer restarts it and the time-out ends the exchange.
    if (replyLength_ == 0 || static_cast<size_t>(Count(tool)) <= replyLength_) {
        out.Timers.push_back({timer, 0});
        out.Timers.push_back({timer, Ticks(tool)});
    }
    return out;
}

Port1Outcome Port1Router::TimerExpired(uint16_t Handle) {
    Port1Outcome out;
    // A handle of 0, or a handle that is not the waiter's, is a leftover expiry and changes
    // nothing.
    if (!waiter_ || Handle == 0 || Handle != Timer(*waiter_)) return out;
    const Port1Tool tool = *waiter_;
    out.Timers.push_back({Handle, 0});
    // An RTU reply of no foreseen length ends by the quiet after it.
    const bool quietEnd =
        settings_.CommMode == CommMode::Rtu && Count(tool) != 0 && !BootLoaderFrame(tool);
    // Example: successive erase time-outs raise FwEraseExtraTicks from 0 to 1080 and then to 2160,
    // where it stays.
    if (!quietEnd && tool == Port1Tool::Firmware && state_.FwStep == FwEraseStep &&
        state_.FwEraseExtraTicks < FwEraseTicksMost)
        state_.FwEraseExtraTicks += FwEraseTicksStep;
    return End(tool, quietEnd ? Port1Complete : Port1TimedOut, out);
}

void Port1Router::Deliver(const Port1Outcome& Outcome) {
    if (!Outcome.Done) return;
    if (Port1Client* client = clients_[Index(*Outcome.Done)]) client->ReplyDone();
}

void Port1Router::PortGone(Port1Tool Tool) {
    if (Port1Client* client = clients_[Index(Tool)]) client->PortGone();
}
