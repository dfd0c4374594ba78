#include "app/main_port_answers.h"

#include "app/message_strings.h"
#include "app/modbus_frames.h"
#include "app/tester_frames.h"

namespace {
// Modbus: at most 256 bytes in an RTU frame, 513 characters from ':' to the
// LRC in ASCII.
constexpr size_t kRtuFrameBytes = 256;
constexpr size_t kAsciiFrameChars = 513;
}  // namespace

std::string DroppedBytesNote(size_t Dropped) {
    return " ... " + std::to_string(Dropped) + " more bytes dropped (more than a frame holds) !";
}

MainPortAnswers::MainPortAnswers(LinkState& State, const platform::Clock& Clock) : state_(State), line_(Clock) {}

size_t MainPortAnswers::MostKept(CommMode Mode) {
    return Mode == CommMode::Rtu ? 2 * kRtuFrameBytes : kAsciiFrameChars;
}

void MainPortAnswers::PortOpened(uint16_t RespTimer, uint16_t ScanTimer) {
    state_.MainRespTimer = RespTimer;
    state_.MainScanTimer = ScanTimer;
    line_.PortOpened();
    answerDue_ = false;
}

void MainPortAnswers::PortClosed() {
    // Handles are given out afresh at the next open: old ones must not match.
    state_.MainRespTimer = 0;
    state_.MainScanTimer = 0;
    state_.TerminalAwaiting = false;
    answerDue_ = false;
}

void MainPortAnswers::RequestSent(MainPortListener For, std::span<const uint8_t> Frame, int AnswerMs) {
    Clear();
    if (For == MainPortListener::Tester) state_.TerminalAwaiting = true;
    answerDue_ = true;
    answerStarted_ = false;
    answerBytes_ = 0;
    answerLength_ = AnswerLengthOf(state_.Settings.CommMode, Frame);
    rtuAnswer_.clear();
    line_.Sent(Frame, AnswerMs);
}

void MainPortAnswers::AnswerEnded(bool Unanswered) {
    if (!answerDue_) return;
    answerDue_ = false;
    // A late answer to it must not be taken for the next request's.
    if (Unanswered)
        line_.Missed();
    else
        line_.Ended();
}

void MainPortAnswers::Clear() {
    state_.MainRxText.clear();
    dropped_ = 0;
}

std::string MainPortAnswers::TesterText() const {
    return dropped_ == 0 ? state_.MainRxText : state_.MainRxText + DroppedBytesNote(dropped_);
}

void MainPortAnswers::Keep(uint8_t Byte) {
    const CommMode mode = state_.Settings.CommMode;
    if (state_.MainRxText.size() >= MostKept(mode)) {
        if (Byte != '\r' && Byte != '\n') ++dropped_;
        return;
    }
    AppendReceived(state_.MainRxText, Byte, mode);
}

MainPortOutcome MainPortAnswers::Received(std::span<const uint8_t> Bytes, MainPortListener Listener) {
    MainPortOutcome out;
    const bool tester = Listener == MainPortListener::Tester;
    const bool due = Listener != MainPortListener::Nobody && answerDue_;
    const CommMode mode = state_.Settings.CommMode;
    // The tester shows everything as it came.
    if (tester)
        for (const uint8_t byte : Bytes) Keep(byte);
    bool answered = false;
    const bool whole = line_.Deliver(Bytes, due, [&](uint8_t Byte) {
        if (!answerStarted_ && !StartsAnswer(mode, Byte)) return Took::Dropped;
        answerStarted_ = answered = true;
        ++answerBytes_;
        if (mode == CommMode::Ascii) {
            if (!tester) Keep(Byte);
            return Byte == '\n' ? Took::Whole : Took::Kept;
        }
        if (tester) return Took::Kept;
        // The settings window's RTU answer ends at its own length where it
        // has one: a byte behind it is no part of it.
        Keep(Byte);
        rtuAnswer_.push_back(Byte);
        return RtuAnswerWhole(rtuAnswer_) ? Took::Whole : Took::Kept;
    });
    if (tester) out.TesterShows = TesterText();
    // Bytes before an answer begins do not keep its time-out off.
    if (!answered) return out;
    const uint16_t timer = tester ? state_.MainRespTimer : state_.MainScanTimer;
    if (whole) {
        out.Timers.push_back({timer, 0});
        AnswerEnded(false);
        if (tester) {
            state_.TerminalAwaiting = false;
            out.TesterDone = true;
        } else {
            out.ProtocolReplyDone = true;
        }
    } else if (answerBytes_ <= (answerLength_ != 0 ? answerLength_ : MostKept(mode))) {
        // An RTU answer ends only when the line stays quiet; an ASCII one
        // waits for its LF. Past a sound answer's length what a noisy line
        // adds does not hold it open.
        out.Timers.push_back({timer, 0});
        out.Timers.push_back({timer, tester ? state_.TesterReplyTicks : state_.ScanGapTicks});
    }
    return out;
}

MainPortOutcome MainPortAnswers::TimerExpired(uint16_t Handle) {
    MainPortOutcome out;
    if (Handle == 0) return out;
    if (Handle == state_.MainRespTimer) {
        out.Timers.push_back({Handle, 0});
        state_.TerminalAwaiting = false;
        // The quiet that ends an RTU answer is no time-out.
        const bool rtuEnd = state_.Settings.CommMode == CommMode::Rtu && answerStarted_;
        AnswerEnded(!rtuEnd);
        out.TesterShows = rtuEnd ? TesterText() : std::string(MsgReceivedDataTimeout);
        out.TesterDone = true;
    } else if (Handle == state_.MainScanTimer) {
        out.Timers.push_back({Handle, 0});
        // The settings window tells when what came may not be its answer.
        AnswerEnded(false);
        out.ProtocolReplyDone = true;
    }
    return out;
}
