#pragma once
// The whole engine on a fake ASCII line, driven as the controllers would
// answer: the requests it sent read back, reads answered, writes echoed.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_helpers.h"
#include "tests/monitor/engine_test_fixture.h"

struct Sent {
    int Station, Function, Register, Data;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.Station << ", 0x" << std::hex << s.Function << ", 0x" << s.Register << ", 0x" << s.Data
              << std::dec << "}";
}

// An ASCII request as the fake line took it.
inline Sent Parse(const std::vector<uint8_t>& Frame) {
    const std::string t(Frame.begin(), Frame.end());
    auto byte = [&](int i) { return HexPairToByte(t[1 + 2 * i], t[2 + 2 * i]) & 0xFF; };
    return {byte(0), byte(1), byte(2) << 8 | byte(3), byte(4) << 8 | byte(5)};
}

struct SlotsDriver : SlotsRig {
    // The request last sent, once the line has let a waiting one go.
    Sent Last() {
        Settle();
        return Parse(line.sent.back());
    }
    // Answers the read last sent with these words, then zeros to its count.
    void Answer(std::vector<uint16_t> Words = {}) {
        const Sent s = Last();
        Words.resize(s.Data);
        std::vector<uint8_t> body{static_cast<uint8_t>(s.Station), static_cast<uint8_t>(s.Function),
                                  static_cast<uint8_t>(2 * Words.size())};
        for (uint16_t w : Words) {
            body.push_back(static_cast<uint8_t>(w >> 8));
            body.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        Deliver(Frame(body));
    }
    // The slot's controller is identified as the model, its device
    // information read.
    void Identify(uint16_t ModelIndex, std::vector<uint16_t> Info = {0, 1}) {
        EXPECT_EQ(Last().Function, 0x67);
        Answer({2, ModelIndex, 0x0160});
        Answer(std::move(Info));
    }
    void Echo() {
        Settle();
        Deliver(line.sent.back());
    }
    DeviceSlots& Slots() { return engine.Slots; }
};
