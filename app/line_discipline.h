#pragma once
// The discipline of a serial line shared by controllers, which every tool
// keeps when it talks to them, so that an answer is only ever taken for the
// request it answers:
//  - A request goes out only when the line is quiet: no received byte waits
//    unread, and in RTU at least 3.5 character times have passed since the
//    last byte on the line (a controller takes a shorter pause for a pause
//    inside one frame, and would hear the end of an answer and the request
//    as one broken frame).
//  - After an exchange that failed (no answer in time, or bytes that are no
//    sound answer to the request) the line must stay quiet for a guard time
//    before the next request: an answer that comes late then arrives while
//    nothing waits for it, and is not taken for the next request's.
//  - Bytes that come while no request waits for them belong to no request:
//    the tool drops them, and they put the line under guard as a failure
//    does.
// No widgets and no port: the tool tells what happens on its line and asks
// how long the next request must wait.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/comm_settings.h"
#include "platform/clock.h"

// The longest guard: a tool that gives an answer many seconds (the device
// copy) does not keep the line that long after a failure.
inline constexpr int MaxGuardMs = 1000;

class LineDiscipline {
public:
    explicit LineDiscipline(const platform::Clock& Clock = platform::SteadyClock());

    // The line's framing and speed, as the port is set up.
    void SetLine(const CommSettings& Settings);
    // A port just opened: nothing has been on its line yet.
    void Reset();

    // A request of Bytes bytes was queued on the port; its answer is given
    // AnswerMs. That is also the guard after it fails (at most MaxGuardMs).
    void Sent(size_t Bytes, int AnswerMs);
    // Count bytes came off the line now. Awaited: a request was waiting for
    // them; bytes that nothing waits for put the line under guard.
    void Heard(size_t Count, bool Awaited);
    // The exchange of the request last sent failed.
    void Failed();

    // Milliseconds before the next request may go; 0: it may go now. Unread
    // is what the port holds not yet delivered: those bytes belong to no
    // request that could still go out, so the line is not quiet.
    int WaitMs(uint32_t Unread);

    // The line is under guard after a failure.
    bool Guarding() const { return guarding_; }
    // 3.5 character times in RTU, in whole milliseconds rounded up with one
    // more for the clock's resolution; 0 in ASCII.
    int SilenceMs() const { return silenceMs_; }

private:
    void Guard(int64_t From);

    const platform::Clock& clock_;
    CommMode mode_ = CommMode::Ascii;
    // One character on the line, in microseconds.
    int64_t charUs_ = 0;
    int silenceMs_ = 0;
    int guardMs_ = MaxGuardMs;
    bool guarding_ = false;
    static constexpr int64_t Never = INT64_MIN / 2;
    // The last byte heard, or the estimated end of the last request sent.
    int64_t lastActivity_ = Never;
    // When the guard began.
    int64_t guardFrom_ = 0;
};

// An RTU answer is whole: a read answer (function 3) at its byte count and
// five, a write echo (function 6) at 8 bytes, and an exception answer
// (station, function with bit 7 set, code, CRC) at 5 bytes whose CRC holds,
// whatever the function. Other answers have no length of their own and end
// when the line goes quiet.
bool RtuAnswerWhole(std::span<const uint8_t> SoFar);
