#pragma once
// A served SimBus with a plain client on the program's side of the line.
#include "platform/serial_device.h"
#include "sim/sim_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A frame built as the program builds it: ':' + hex + LRC + CR LF, or the
// bytes + CRC low byte first.
std::string Wire(FrameMode mode, const std::vector<uint8_t>& bytes);

LineFormat Format(FrameMode mode, uint32_t baud = 9600, int stopBits = 1);

class BusFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A station with registers 0x1000-0x1003 holding 0x0064, 0x012C, 0, 0.
    void AddStation(uint8_t address, const LineFormat& format);
    // The client's side of the line.
    void SetLine(uint32_t baud, int stopBits = 1);
    void Send(std::string_view request);
    // Sends, then reads until count bytes have come or a few seconds passed.
    std::string Ask(std::string_view request, size_t count);
    // The log once it holds n records (empty when they did not come).
    std::vector<RequestRecord> WaitLog(size_t n);
    // Sends a request that must get no answer, and waits until the bus has
    // taken it. Tests then ask a question whose answer must be the next
    // bytes on the line.
    void ExpectUnanswered(std::string_view request);

    SimBus bus;
    SerialDevice client;
};
