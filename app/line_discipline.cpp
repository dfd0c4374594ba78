#include "app/line_discipline.h"

#include <algorithm>

#include "app/frame_helpers.h"

namespace {
constexpr uint8_t ReadFunction = 0x03;
constexpr uint8_t WriteFunction = 0x06;
constexpr uint8_t ExceptionBit = 0x80;
constexpr size_t ReadFrameOverhead = 5;  // station, function, byte count, CRC
constexpr size_t WriteEchoLength = 8;
constexpr size_t ExceptionLength = 5;
constexpr uint8_t AsciiFrameStart = ':';
constexpr uint8_t LastStation = 247;

// 3.5 characters, in tenths of a character.
constexpr int64_t SilenceTenths = 35;
}  // namespace

bool StartsAnswer(CommMode Mode, uint8_t Byte) {
    if (Mode == CommMode::Ascii) return Byte == AsciiFrameStart;
    return Byte >= 1 && Byte <= LastStation;
}

LineDiscipline::LineDiscipline(const platform::Clock& Clock) : clock_(Clock) {}

void LineDiscipline::SetLine(const CommSettings& Settings) {
    mode_ = Settings.CommMode;
    const int bits = 1 + Settings.DataBits + (Settings.ParityCode != 0 ? 1 : 0) + Settings.StopBits;
    charUs_ = Settings.BaudRate > 0 ? bits * 1'000'000LL / Settings.BaudRate : 0;
    // Rounded up: a controller must hear the whole of it.
    const int64_t silenceTimesBaud = bits * SilenceTenths * 100'000LL;
    silenceUs_ = Settings.BaudRate > 0 ? (silenceTimesBaud + Settings.BaudRate - 1) / Settings.BaudRate : 0;
}

void LineDiscipline::PortOpened() {
    lastFrame_.clear();
    firstMissed_ = Never;
    answerHeard_ = false;
}

bool LineDiscipline::SameAsLast(std::span<const uint8_t> Frame) const {
    return !lastFrame_.empty() && std::ranges::equal(Frame, lastFrame_);
}

void LineDiscipline::Sent(std::span<const uint8_t> Frame, int AnswerMs) {
    const int64_t now = clock_.NowUs();
    if (!SameAsLast(Frame)) {
        // Another request: whatever the last one left due was waited for.
        firstMissed_ = Never;
        answerHeard_ = false;
        lastFrame_.assign(Frame.begin(), Frame.end());
    }
    lastSent_ = now;
    guardUs_ = std::clamp(AnswerMs, 0, MaxGuardMs) * 1000LL;
    // The request is on the line until its last character has gone.
    sentEnd_ = now + static_cast<int64_t>(Frame.size()) * charUs_;
    lastByte_ = std::max(lastByte_, sentEnd_);
}

void LineDiscipline::Heard(size_t Answer, size_t Stray) {
    if (Answer + Stray > 0) lastByte_ = std::max(lastByte_, clock_.NowUs());
    if (Answer > 0) answerHeard_ = true;
}

void LineDiscipline::Ended() {
    if (firstMissed_ != Never) {
        // The answer taken may be the first copy's: the others' follow it
        // as far apart as the copies went.
        guardUntil_ = std::max(guardUntil_, clock_.NowUs() + (lastSent_ - firstMissed_) + guardUs_);
    }
    firstMissed_ = Never;
    answerHeard_ = false;
}

void LineDiscipline::Missed() {
    const int64_t now = clock_.NowUs();
    if (firstMissed_ == Never) firstMissed_ = lastSent_;
    // When nothing came since the first unanswered copy went, a late answer
    // to the last copy would be at least as late: once that is past the
    // guard, guarding finds nothing.
    const int64_t earliestLate = lastSent_ + (now - firstMissed_);
    if (answerHeard_ || earliestLate < now + guardUs_) guardUntil_ = std::max(guardUntil_, now + guardUs_);
}

int64_t LineDiscipline::WaitUs(uint32_t Unread, std::span<const uint8_t> Next, int64_t FromUs) const {
    const int64_t now = clock_.NowUs();
    // Bytes waiting unread came just now, as far as the line knows.
    const int64_t lastByte = Unread > 0 ? std::max(lastByte_, now) : lastByte_;
    int64_t until = mode_ == CommMode::Rtu ? lastByte + silenceUs_ : (Unread > 0 ? now + charUs_ : 0);
    const int64_t from = std::max(FromUs, sentEnd_);
    // However many bytes come, held no longer than the guard and one
    // silence: a guard running, or a guard's time from when it would go.
    int64_t most = from + guardUs_;
    if (!SameAsLast(Next) && guardUntil_ != Never) {
        until = std::max(until, guardUntil_);
        if (guardUntil_ > from) most = guardUntil_;
    }
    until = std::min(until, most + silenceUs_);
    return std::max<int64_t>(0, until - now);
}

bool RtuAnswerWhole(std::span<const uint8_t> SoFar) {
    const size_t n = SoFar.size();
    if (n < 2) return false;
    const uint8_t function = SoFar[1];
    if (function & ExceptionBit) {
        if (n != ExceptionLength) return false;
        const uint16_t crc = Crc16Modbus(SoFar.first(n - 2));
        return SoFar[n - 2] == (crc & 0xFF) && SoFar[n - 1] == (crc >> 8);
    }
    if (function == ReadFunction) return n >= 3 && n == SoFar[2] + ReadFrameOverhead;
    if (function == WriteFunction) return n == WriteEchoLength;
    return false;
}
