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
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    // was written before has gone. An answer: it is tallied with the request
    // before it.
    bool Write(std::string_view Bytes);
    // As Write, from any thread, for bytes that answer nothing: they are not
    // tallied. Paced, writers take the line a character at a time, so these
    // may come between two characters of an answer under way, which then
    // goes on after them; unpaced, each writer's bytes go whole.
    bool WriteStray(std::string_view Bytes);

    // Keeps every exchange from now on (off: keeps none; on again: starts
    // afresh).
    void RecordExchanges(bool On);
    std::vector<LineExchange> Exchanges() const;
    size_t ExchangeCount() const;
    // While exchanges are kept: when each byte of WriteStray had gone to
    // the program, one time per byte.
    std::vector<LineExchange::Time> StrayTimes() const;

private:
    using Time = LineExchange::Time;
    // A character's place on the line towards the program: when it ends,
    // and its writer's turn among the writers.
    struct Slot {
        Time At;
        uint64_t Turn = 0;
    };

    std::chrono::nanoseconds CharacterTimeLocked() const;
    // Bytes towards the program, the first ending no sooner than one
    // character after Earliest; Stray: they answer nothing.
    bool Put(std::string_view Bytes, Time Earliest, bool Stray);
    // The next slot free from Earliest on.
    Slot TakeSlot(Time Earliest, std::chrono::nanoseconds Character);
    // Waits for the slot's turn and writes.
    bool PutInTurn(const Slot& Taken, std::string_view Bytes, bool Stray);
    void NoteRequest(LineExchange::Time Seen, size_t Bytes);
    void NoteAnswer(LineExchange::Time Done, size_t Bytes);

    PtyLine& line_;
    mutable std::mutex mutex_;
    bool paced_ = false;
    int dataBits_ = 8;
    ParityMode parity_ = ParityMode::None;
    bool recording_ = false;
    std::vector<LineExchange> exchanges_;
    std::vector<Time> strays_;
    // When each direction is free again: the end of the last character
    // taken in and of the last one given a slot.
    Time inFree_{}, outFree_{};
    // Slots are written in the order they were taken.
    std::condition_variable turn_;
    uint64_t nextTurn_ = 0, serving_ = 0;
};
