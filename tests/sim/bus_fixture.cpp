/*
 * Builds request frames the way the program does and drives a started SimBus through a real serial
 * client. SetUp starts the bus, opens the client on the bus's slave path and sets 9600 baud. Tests
 * then add stations, change the client's line, and either read answers with Ask or wait on the bus
 * log with WaitLog and ExpectUnanswered.
 */
#include "tests/sim/bus_fixture.h"

#include "app/frame_helpers.h"
#include "tests/platform/device_io.h"

using namespace std::chrono_literals;

std::string Wire(FrameMode mode, const std::vector<uint8_t>& bytes) {
    if (mode == FrameMode::Ascii) {
        std::string text = ":";
        for (uint8_t b : bytes) text += ByteToHex(b);
        // The LRC is taken over the text built so far, which starts with ':', and is written as
        // two hex digits before CR LF.
        return text + ByteToHex(AsciiLrc(text)) + "\r\n";
    }
    const uint16_t crc = Crc16Modbus(bytes);
    std::string wire(bytes.begin(), bytes.end());
    // The CRC goes out low byte first, then high byte.
    return wire + static_cast<char>(crc & 0xFF) + static_cast<char>(crc >> 8);
}

LineFormat Format(FrameMode mode, uint32_t baud, int stopBits) {
    LineFormat f;
    f.Baud = baud;
    f.StopBits = stopBits;
    f.Mode = mode;
    // Only RTU uses 8 data bits; the ASCII mode gets 7.
    f.DataBits = mode == FrameMode::Rtu ? 8 : 7;
    return f;
}

void BusFixture::SetUp() {
    bus.Start();
    // Every test starts with the client open at 9600 baud, which the ASCII station formats default
    // to.
    ASSERT_EQ(0u, client.Open(bus.SlavePath()));
    SetLine(9600);
}

void BusFixture::AddStation(uint8_t address, const LineFormat& format) {
    Station station(address, format);
    station.Registers().Define(0x1000, 4);
    station.Registers().Set(0x1000, 0x0064);
    station.Registers().Set(0x1001, 0x012C);
    bus.AddStation(std::move(station));
}

void BusFixture::SetLine(uint32_t baud, int stopBits) {
    SerialLineSettings s;
    s.BaudRate = baud;
    // Only a count of 2 is passed on as 2. Every other count, 1 included, becomes 0.
    s.StopBits = stopBits == 2 ? 2 : 0;
    ASSERT_EQ(0u, client.Apply(s));
}

void BusFixture::Send(std::string_view request) { ASSERT_TRUE(WriteDevice(client, request)); }

std::string BusFixture::Ask(std::string_view request, size_t count) {
    Send(request);
    return ReadDevice(client, count, 5s);
}

std::vector<RequestRecord> BusFixture::WaitLog(size_t n) {
    // On a timeout this returns empty, so callers that compare sizes fail instead of reading a
    // partial log.
    if (!bus.Log().WaitFor(n, 5s)) return {};
    return bus.Log().Records();
}

void BusFixture::ExpectUnanswered(std::string_view request) {
    // Takes the record count before sending, so the wait below is for this request's record and
    // not an earlier one.
    const size_t before = bus.Log().Records().size();
    Send(request);
    const auto log = WaitLog(before + 1);
    ASSERT_EQ(before + 1, log.size());
    EXPECT_FALSE(log.back().Answered);
}
