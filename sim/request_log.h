#pragma once
// Every request frame that reached the simulated line, for tests to read
// while the line is served.
#include "sim/line_format.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct RequestRecord {
    std::string Raw;  // the bytes as they came
    FrameMode Mode = FrameMode::Rtu;
    // Well formed with a checksum that holds; the fields below are read
    // from the frame only then.
    bool Valid = false;
    uint8_t Station = 0;
    uint8_t Function = 0;
    uint16_t Address = 0;  // the first data word
    uint16_t Count = 0;    // the second data word, of any function but 6
    uint16_t Value = 0;    // the second data word, of function 6
    bool Answered = false;
    bool operator==(const RequestRecord&) const = default;
};

class RequestLog {
public:
    void Add(RequestRecord record);
    std::vector<RequestRecord> Records() const;
    // True once at least n records are in; false when the limit passed first.
    bool WaitFor(size_t n, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<RequestRecord> records_;
};
