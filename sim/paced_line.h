#pragma once
// A pseudo-terminal carried at the pace of a serial line. A pseudo-terminal
// moves bytes as fast as they are written; a real line takes each character
// in the time its bits take at the bit rate. Paced, the bytes of a request
// are taken no faster than the line would bring them, and each byte of an
// answer goes to the program at the moment its stop bit would end.
//
// The bit rate and the stop bits are those the program has set (the
// pseudo-terminal keeps them); the data bits and the parity, which it does
// not keep, are given when pacing is switched on.
#include "sim/line_format.h"
#include "sim/pty_line.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Bits one character takes on the line: start, data, parity and stop bits.
int CharacterBits(int DataBits, ParityMode Parity, int StopBits);

// One request and its answer as the line carried them. A request that got
// no answer is counted with the one after it.
struct LineExchange {
    using Time = std::chrono::steady_clock::time_point;
    Time RequestSeen;  // its first byte came
    size_t RequestBytes = 0;
    Time AnswerDone;  // the last byte of the answer went
    size_t AnswerBytes = 0;
};

class PacedLine {
public:
    explicit PacedLine(PtyLine& Line);

    // From now on characters of these data bits and parity are paced.
    void Pace(int DataBits, ParityMode Parity);
    bool Paced() const;
    // The time one character takes on the line as the program has set it;
    // zero when not paced or while the program has set no bit rate.
    std::chrono::nanoseconds CharacterTime() const;

    // As PtyLine::ReadAvailable; paced, it returns once the last byte would
    // have come in.
    std::string ReadAvailable(std::chrono::milliseconds Limit);
    // As PtyLine::Write; paced, byte by byte at the line's pace, after what
    // was written before has gone.
    bool Write(std::string_view Bytes);

    // Keeps every exchange from now on (off: keeps none; on again: starts
    // afresh).
    void RecordExchanges(bool On);
    std::vector<LineExchange> Exchanges() const;
    size_t ExchangeCount() const;

private:
    std::chrono::nanoseconds CharacterTimeLocked() const;
    void NoteRequest(LineExchange::Time Seen, size_t Bytes);
    void NoteAnswer(LineExchange::Time Done, size_t Bytes);

    PtyLine& line_;
    mutable std::mutex mutex_;
    bool paced_ = false;
    int dataBits_ = 8;
    ParityMode parity_ = ParityMode::None;
    bool recording_ = false;
    std::vector<LineExchange> exchanges_;
    // When each direction is free again: the end of the last character
    // taken in and of the last one sent. Used by the bus's thread only.
    LineExchange::Time inFree_{}, outFree_{};
};
