#include "app/main_port_answers.h"

#include "app/message_strings.h"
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
    line_.Reset();
    answerDue_ = false;
}

void MainPortAnswers::PortClosed() {
    // Handles are given out afresh at the next open: old ones must not match.
    state_.MainRespTimer = 0;
    state_.MainScanTimer = 0;
    state_.TerminalAwaiting = false;
    answerDue_ = false;
}

void MainPortAnswers::RequestSent(MainPortListener For, size_t Bytes, int AnswerMs) {
    Clear();
    if (For == MainPortListener::Tester) state_.TerminalAwaiting = true;
    answerDue_ = true;
    line_.Sent(Bytes, AnswerMs);
}

void MainPortAnswers::AnswerEnded(bool Unanswered) {
    answerDue_ = false;
    // A late answer to it must not be taken for the next request's.
    if (Unanswered) line_.Failed();
}

void MainPortAnswers::Clear() {
    state_.MainRxText.clear();
    dropped_ = 0;
}

std::string MainPortAnswers::TesterText() const {
    return dropped_ == 0 ? state_.MainRxText : state_.MainRxText + DroppedBytesNote(dropped_);
}

MainPortOutcome MainPortAnswers::Received(std::span<const uint8_t> Bytes, MainPortListener Listener) {
    MainPortOutcome out;
    if (Listener == MainPortListener::Nobody || !answerDue_) {
        line_.Heard(Bytes.size(), false);
        return out;
    }
    const bool tester = Listener == MainPortListener::Tester;
    const uint16_t timer = tester ? state_.MainRespTimer : state_.MainScanTimer;
    const int ticks = tester ? state_.TesterReplyTicks : state_.ScanGapTicks;
    const CommMode mode = state_.Settings.CommMode;

    out.Timers.push_back({timer, 0});
    // Every byte is looked at: a stray byte behind the LF in the same
    // delivery does not hide the end of the answer. The tester shows it as
    // it came, but it belongs to no request.
    bool lineEnd = false;
    size_t awaited = 0;
    for (const uint8_t byte : Bytes) {
        if (!lineEnd) ++awaited;
        lineEnd = lineEnd || (mode == CommMode::Ascii && byte == '\n');
        std::string& text = state_.MainRxText;
        const size_t before = text.size();
        if (before >= MostKept(mode)) {
            if (byte != '\r' && byte != '\n') ++dropped_;
            continue;
        }
        AppendReceived(text, byte, mode);
    }
    line_.Heard(awaited, true);
    line_.Heard(Bytes.size() - awaited, false);
    if (mode == CommMode::Ascii && lineEnd) {
        AnswerEnded(false);
        if (tester) {
            state_.TerminalAwaiting = false;
            out.TesterDone = true;
        } else {
            out.ProtocolReplyDone = true;
        }
    } else {
        // An RTU answer ends only when the line stays quiet; an ASCII one
        // waits for its LF.
        out.Timers.push_back({timer, ticks});
    }
    if (tester) out.TesterShows = TesterText();
    return out;
}

MainPortOutcome MainPortAnswers::TimerExpired(uint16_t Handle) {
    MainPortOutcome out;
    if (Handle == 0) return out;
    if (Handle == state_.MainRespTimer) {
        out.Timers.push_back({Handle, 0});
        state_.TerminalAwaiting = false;
        // The quiet that ends an RTU answer is no time-out.
        const bool rtuEnd = state_.Settings.CommMode == CommMode::Rtu && !state_.MainRxText.empty();
        AnswerEnded(!rtuEnd);
        out.TesterShows = rtuEnd ? TesterText() : std::string(MsgReceivedDataTimeout);
        out.TesterDone = true;
    } else if (Handle == state_.MainScanTimer) {
        out.Timers.push_back({Handle, 0});
        AnswerEnded(state_.MainRxText.empty());
        out.ProtocolReplyDone = true;
    }
    return out;
}
