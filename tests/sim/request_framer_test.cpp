/*
 * RequestFramer is fed one byte at a time and hands back a frame, with its framing mode, when the
 * bytes complete one; Silence flushes whatever is pending. Cut runs a string through a fresh
 * framer and collects every frame, and the table checks where ASCII and RTU frames end.
 */
#include "sim/request_framer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
using Frames = std::vector<std::pair<FrameMode, std::string>>;

// The frames the bytes make, then what a silence ends.
Frames Cut(const std::string& bytes) {
    RequestFramer framer;
    Frames out;
    for (char b : bytes)
        if (auto f = framer.Push(b)) out.emplace_back(f->Mode, f->Bytes);
    if (auto f = framer.Silence()) out.emplace_back(f->Mode, f->Bytes);
    // Every case must leave nothing pending once the silence has flushed it.
    EXPECT_FALSE(framer.Pending());
    return out;
}

TEST(RequestFramer, CutsFrames) {
    const std::string ascii = ":010310000002EA\r\n";
    const std::string read("\x01\x03\x10\x00\x00\x02\xC0\xCB", 8);
    // Cutting does not look at checksums.
    const std::string toStation3A("\x3A\x03\x10\x00\x00\x02\x00\x00", 8);
    const std::string multi("\x01\x10\x10\x00\x00\x02\x04\x00\x01\x00\x02\x00\x00", 13);
    const std::string own("\x01\x41\x12\x34\x56\x78", 6);
    // This makes 601 characters: the table expects the first 513 as one ASCII frame and the
    // remaining 88 as RTU.
    const std::string longText = ":" + std::string(600, '0');
    struct Case {
        const char* what;
        std::string bytes;
        Frames frames;
    } cases[] = {
        {"ASCII at its LF", ascii + "\x01", {{FrameMode::Ascii, ascii}, {FrameMode::Rtu, "\x01"}}},
        {"a colon starts afresh", ":0103:" + ascii.substr(1), {{FrameMode::Ascii, ascii}}},
        {"RTU reads back to back", read + read, {{FrameMode::Rtu, read}, {FrameMode::Rtu, read}}},
        {"RTU to station 0x3A", toStation3A + ascii,
         {{FrameMode::Rtu, toStation3A}, {FrameMode::Ascii, ascii}}},
        {"RTU by its byte count", multi + read, {{FrameMode::Rtu, multi}, {FrameMode::Rtu, read}}},
        {"RTU of no known length at silence", own, {{FrameMode::Rtu, own}}},
        {"ASCII without LF at silence", ascii.substr(0, 10), {{FrameMode::Ascii, ascii.substr(0, 10)}}},
        {"over-long text cut", longText,
         {{FrameMode::Ascii, longText.substr(0, 513)}, {FrameMode::Rtu, longText.substr(513)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frames, Cut(c.bytes));
    }
}
}  // namespace
