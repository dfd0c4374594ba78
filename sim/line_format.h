#pragma once
// How a simulated controller is set to talk: its own line format.
#include <cstdint>

enum class FrameMode { Ascii, Rtu };
enum class ParityMode { None, Odd, Even };

struct LineFormat {
    uint32_t Baud = 9600;
    // A pseudo-terminal carries neither data bits nor parity, so these two
    // are kept for the record only; the bit rate, the stop bits and the
    // framing decide whether a station hears a request.
    int DataBits = 7;
    ParityMode Parity = ParityMode::Even;
    int StopBits = 1;  // 1 or 2
    FrameMode Mode = FrameMode::Ascii;
    bool operator==(const LineFormat&) const = default;
};
