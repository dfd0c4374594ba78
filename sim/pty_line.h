#pragma once
// The far end of a serial line for end-to-end runs: a pseudo-terminal pair
// whose slave the program under test opens as its port, while the test (or
// the simulated controller) speaks on the master.
//
// The line keeps a descriptor of its own on the slave for its whole life and
// never reads from it. Without that hold, each time the program closed its
// port the master would see a hang-up (EIO, POLLHUP) until the next open, and
// reads here would race the program's reopen. A consequence: bytes written
// here while the program has its port closed wait for its next open.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PtyLine {
public:
    // Opens the pair, raw with echo off; throws std::system_error when the
    // system gives none.
    PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine();

    // What the program opens.
    const std::string& SlavePath() const { return slavePath_; }

    // Bytes (binary, in a string) towards the program. False when they could
    // not all be handed over within a few seconds or the line is closed.
    bool Write(std::string_view bytes);
    // The same bytes in pieces of the given sizes, with a pause between
    // pieces; what the sizes leave over goes as one last piece.
    bool WriteChunks(std::string_view bytes, const std::vector<size_t>& sizes,
                     std::chrono::milliseconds pause);

    // What the program sent: up to count bytes, returning early once they are
    // in, or what came before the limit.
    std::string ReadFor(size_t count, std::chrono::milliseconds limit);
    // What the program sent: waits up to the limit for a first byte, then
    // until the line has been quiet for idle (or the limit is reached).
    std::string ReadUntilIdle(std::chrono::milliseconds idle, std::chrono::milliseconds limit);
    // What the program sent: waits up to the limit for a first byte and
    // gives what has come by then, in one read.
    std::string ReadAvailable(std::chrono::milliseconds limit);

    // The far side goes away: the program's port sees a hang-up.
    void CloseFarSide();

    // The line as the program set it; 0 when unknown. A pseudo-terminal keeps
    // the bit rate and the stop bits, but not data bits or parity.
    uint32_t LineSpeed() const;
    int StopBits() const;  // 1 or 2

private:
    using Deadline = std::chrono::steady_clock::time_point;
    bool WriteAll(std::string_view bytes, Deadline until);
    // Waits until the deadline for input and appends at most max bytes of it;
    // false when none came or the line is closed.
    bool ReadSome(std::string& out, size_t max, Deadline until);
    void CloseAll();

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
