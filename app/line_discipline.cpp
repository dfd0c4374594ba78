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

// 3.5 characters, in tenths of a character.
constexpr int64_t SilenceTenths = 35;
}  // namespace

LineDiscipline::LineDiscipline(const platform::Clock& Clock) : clock_(Clock) {}

void LineDiscipline::SetLine(const CommSettings& Settings) {
    mode_ = Settings.CommMode;
    const int bits = 1 + Settings.DataBits + (Settings.ParityCode != 0 ? 1 : 0) + Settings.StopBits;
    charUs_ = Settings.BaudRate > 0 ? bits * 1'000'000LL / Settings.BaudRate : 0;
    silenceMs_ = 0;
    if (mode_ == CommMode::Rtu) {
        const int64_t us = charUs_ * SilenceTenths / 10;
        silenceMs_ = static_cast<int>((us + 999) / 1000) + 1;
    }
}

void LineDiscipline::Reset() {
    guarding_ = false;
    guardMs_ = MaxGuardMs;
    lastActivity_ = Never;
    guardFrom_ = 0;
}

void LineDiscipline::Sent(size_t Bytes, int AnswerMs) {
    const int64_t now = clock_.NowMs();
    guarding_ = false;
    guardMs_ = std::clamp(AnswerMs, 0, MaxGuardMs);
    // The request is on the line until its last character has gone.
    lastActivity_ = std::max(lastActivity_, now + static_cast<int64_t>(Bytes) * charUs_ / 1000);
}

void LineDiscipline::Heard(size_t Count, bool Awaited) {
    const int64_t now = clock_.NowMs();
    if (Count > 0) lastActivity_ = std::max(lastActivity_, now);
    if (Count > 0 && !Awaited) Guard(now);
}

void LineDiscipline::Failed() { Guard(clock_.NowMs()); }

void LineDiscipline::Guard(int64_t From) {
    // A guard already running starts again from now.
    guarding_ = true;
    guardFrom_ = From;
}

int LineDiscipline::WaitMs(uint32_t Unread) {
    const int64_t now = clock_.NowMs();
    if (Unread > 0) {
        // Bytes wait that no request asked for: the port hands them over to
        // be dropped, and the line must be quiet after them.
        lastActivity_ = std::max(lastActivity_, now);
        Guard(now);
    }
    int64_t until = 0;
    if (mode_ == CommMode::Rtu) until = lastActivity_ + silenceMs_;
    if (guarding_) {
        const int64_t end = std::max(lastActivity_, guardFrom_) + guardMs_;
        if (end <= now)
            guarding_ = false;
        else
            until = std::max(until, end);
    }
    return until > now ? static_cast<int>(until - now) : 0;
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
