#pragma once
// The discipline of a serial line shared by controllers, which every tool
// keeps when it talks to them, so that an answer is only ever taken for the
// request it answers, and a noisy or slow line never stalls a tool:
//  - In RTU a request goes out only once the line has been quiet for 3.5
//    character times after its last byte: a controller takes a shorter
//    pause for a pause inside one frame. In ASCII an answer begins at its
//    ':', so a stray byte before it does no harm.
//  - A byte that comes while no answer is due belongs to no request: it is
//    dropped, and costs the silence after it, nothing more.
//  - After a time-out (nothing came, or an answer stopped part way) a late
//    answer may still come. Before any other request the line is kept under
//    guard for the time in which it would begin (the request's answer time,
//    at most MaxGuardMs), and what comes meanwhile is dropped. The same
//    request may go again at once: a late answer answers the same registers.
//  - Once an answer has been taken for a request sent again, the answers to
//    its other copies may still come: the guard keeps them off the next
//    request.
//  - However many bytes come, no request is held longer than the guard and
//    one silence (the guard running, or the guard's time when none runs):
//    the tail of an answer cut short goes by first, but on a line that never
//    falls quiet the request goes anyway, and its exchange fails as any
//    failure does.
// No widgets and no port: the tool tells what happens on its line and asks
// how long the next request must wait.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/comm_settings.h"
#include "platform/clock.h"

// The longest guard: a tool that gives an answer many seconds (the device
// copy) does not keep the line that long after a failure.
inline constexpr int MaxGuardMs = 1000;

// What a tool made of one byte of the answer it waits for.
enum class Took {
    Dropped,  // not part of the answer: it comes before the answer's first byte
    Kept,     // part of the answer, which goes on
    Whole,    // the answer's last byte
};

// Whether Byte may begin an answer: in ASCII the ':', in RTU a station
// address (1-247). Bytes before it belong to no answer.
bool StartsAnswer(CommMode Mode, uint8_t Byte);

class LineDiscipline {
public:
    explicit LineDiscipline(const platform::Clock& Clock = platform::SteadyClock());

    // The line's framing and speed, as the port is set up.
    void SetLine(const CommSettings& Settings);
    // A port opened on the line: a conversation begins, and no request in
    // it is one sent before. A guard still running goes on.
    void PortOpened();

    // Frame went out; its answer is given AnswerMs, which is also the guard
    // after it times out (at most MaxGuardMs). The frame sent last again is
    // a copy of it.
    void Sent(std::span<const uint8_t> Frame, int AnswerMs);
    // Bytes came off the line now: Answer of them part of the answer due,
    // Stray belonging to no request.
    void Heard(size_t Answer, size_t Stray);

    // One delivery of bytes: while an answer is Due, each byte goes to Take
    // (a callable from uint8_t to Took) until the answer is whole; the bytes
    // Take drops, all of them when nothing is due, and those behind the
    // answer's end belong to no request. Tells the line what it heard; true
    // when the answer is whole.
    template <class TakeByte>
    bool Deliver(std::span<const uint8_t> Bytes, bool Due, TakeByte&& Take);

    // The exchange is over, and nothing more of it will come: an answer
    // ended (sound or not), or a window passed in which no late answer is
    // looked for.
    void Ended();
    // The exchange is over without its answer: nothing came in time, or it
    // stopped part way, or what came may be another's. It may yet come late.
    void Missed();

    // Microseconds before Next may go; 0: it may go now. Unread is what the
    // port holds not yet delivered; FromUs is when Next would go were the
    // line quiet.
    int64_t WaitUs(uint32_t Unread, std::span<const uint8_t> Next, int64_t FromUs) const;

    const platform::Clock& Clock() const { return clock_; }

private:
    bool SameAsLast(std::span<const uint8_t> Frame) const;

    static constexpr int64_t Never = INT64_MIN / 4;

    const platform::Clock& clock_;
    CommMode mode_ = CommMode::Ascii;
    // One character on the line, in microseconds.
    int64_t charUs_ = 0;
    // 3.5 character times: the silence between frames in RTU.
    int64_t silenceUs_ = 0;
    int64_t guardUs_ = MaxGuardMs * 1000LL;
    // The request sent last in this conversation, and when it went.
    std::vector<uint8_t> lastFrame_;
    int64_t lastSent_ = Never;
    // When the first copy of it that went unanswered was sent, and whether
    // bytes of an answer came since.
    int64_t firstMissed_ = Never;
    bool answerHeard_ = false;
    // When the last request sent has left the line.
    int64_t sentEnd_ = Never;
    // The last byte heard, or the end of the last request sent.
    int64_t lastByte_ = Never;
    // Until then no other request goes.
    int64_t guardUntil_ = Never;
};

// An RTU answer is whole: a read answer (function 3) at its byte count and
// five, a write echo (function 6) at 8 bytes, and an exception answer
// (station, function with bit 7 set, code, CRC) at 5 bytes whose CRC holds,
// whatever the function. Other answers have no length of their own and end
// when the line goes quiet.
bool RtuAnswerWhole(std::span<const uint8_t> SoFar);

template <class TakeByte>
bool LineDiscipline::Deliver(std::span<const uint8_t> Bytes, bool Due, TakeByte&& Take) {
    size_t answer = 0;
    size_t stray = 0;
    bool whole = false;
    for (const uint8_t byte : Bytes) {
        if (!Due || whole) {
            ++stray;
            continue;
        }
        switch (Take(byte)) {
        case Took::Dropped: ++stray; break;
        case Took::Kept: ++answer; break;
        case Took::Whole:
            ++answer;
            whole = true;
            break;
        }
    }
    Heard(answer, stray);
    return whole;
}
