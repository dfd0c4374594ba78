#pragma once
// Cuts the bytes that come from the program into request frames.
//
// A frame that starts with ':' and goes on in text is ASCII and ends at its
// LF; a ':' inside it starts the frame afresh, as on a real ASCII line. Any
// other frame is RTU: it ends at the length its function implies, or where
// the line falls silent (the caller says so). A ':' followed by a binary
// byte, such as a function code, is an RTU frame to station 0x3A.
#include "sim/line_format.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct RawFrame {
    FrameMode Mode = FrameMode::Rtu;
    std::string Bytes;
};

class RequestFramer {
public:
    // Takes the next byte; gives the frame that it completes.
    std::optional<RawFrame> Push(char byte);
    // The line has been quiet for the silence gap: what has come is a frame.
    std::optional<RawFrame> Silence();
    bool Pending() const { return !bytes_.empty(); }
    // The framing of the frame begun so far.
    FrameMode PendingMode() const { return mode_; }

private:
    RawFrame Take();

    FrameMode mode_ = FrameMode::Rtu;
    std::string bytes_;
};

// The length of an RTU request judged from its first bytes; 0 while it
// cannot be told (a function of no known length, or its byte count is yet
// to come).
size_t RtuRequestLength(std::string_view head);
