// A simulated controller that takes new communication settings over the
// line: its echo in the old settings, then only the new ones.
#include "sim/protocol_setup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/sim/bus_fixture.h"

namespace {
using ProtocolSetupTest = BusFixture;

// Station 1 at 9600 7E1 ASCII, taking new settings.
void AddChangeable(SimBus& Bus) {
    Station station(1, Format(FrameMode::Ascii));
    station.Registers().Define(0x1000, 4);
    AcceptProtocolChange(station);
    Bus.AddStation(std::move(station));
}
}  // namespace

TEST(ProtocolSetup, FormatBytes) {
    const struct Case {
        uint8_t byte;
        std::optional<LineFormat> format;
    } cases[] = {
        {0x32, LineFormat{19200, 8, ParityMode::None, 2, FrameMode::Rtu}},
        {0xA5, LineFormat{9600, 7, ParityMode::Even, 1, FrameMode::Ascii}},
        {0x4B, LineFormat{38400, 8, ParityMode::Odd, 1, FrameMode::Rtu}},
        {0x00, LineFormat{2400, 8, ParityMode::None, 2, FrameMode::Ascii}},
        {0x0C, std::nullopt},  // parity 3
        {0x50, std::nullopt},  // baud code 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(LineFormatOfByte(c.byte), c.format);
    }
}

TEST_F(ProtocolSetupTest, EchoesInTheOldSettingsThenHearsOnlyTheNewOnes) {
    AddChangeable(bus);
    // To station 2, RTU 19200 8N2.
    const std::string change = Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x0B, 0x02, 0x32});
    EXPECT_EQ(change, Ask(change, change.size()));
    EXPECT_THROW(bus.Edit(1, [](Station&) {}), std::out_of_range);
    bus.Edit(2, [](Station& s) { EXPECT_EQ(s.Format(), (LineFormat{19200, 8, ParityMode::None, 2, FrameMode::Rtu})); });

    // The old settings reach nobody; the new ones do, and the other
    // registers are written as before.
    ExpectUnanswered(Wire(FrameMode::Ascii, {0x02, 0x06, 0x47, 0x22, 0x00, 0x01}));
    SetLine(19200, 2);
    for (const std::vector<uint8_t>& write : {std::vector<uint8_t>{0x02, 0x06, 0x47, 0x22, 0x00, 0x01},
                                             std::vector<uint8_t>{0x02, 0x06, 0x10, 0x00, 0x12, 0x34}}) {
        const std::string rtu = Wire(FrameMode::Rtu, write);
        EXPECT_EQ(rtu, Ask(rtu, rtu.size()));
    }
    EXPECT_EQ(bus.Register(2, protocol_setup::SyncRegister), 1);
    EXPECT_EQ(bus.Register(2, 0x1000), 0x1234);
}

TEST_F(ProtocolSetupTest, SettingsTheControllerHasNoValueForAreRefused) {
    AddChangeable(bus);
    for (const std::vector<uint8_t>& value : {std::vector<uint8_t>{0x00, 0x32}, std::vector<uint8_t>{0xF8, 0x32},
                                             std::vector<uint8_t>{0x02, 0x5C}}) {
        const std::string refused = Wire(FrameMode::Ascii, {0x01, 0x86, 0x03});
        EXPECT_EQ(refused, Ask(Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x0B, value[0], value[1]}), refused.size()));
    }
    bus.Edit(1, [](Station& s) { EXPECT_EQ(s.Format(), Format(FrameMode::Ascii)); });

    // The address of another station: answered, but two never share one.
    AddStation(3, Format(FrameMode::Rtu));
    const std::string taken = Wire(FrameMode::Ascii, {0x01, 0x06, 0x47, 0x0B, 0x03, 0x32});
    EXPECT_EQ(taken, Ask(taken, taken.size()));
    bus.Edit(1, [](Station& s) { EXPECT_EQ(s.Format(), Format(FrameMode::Ascii)); });
    bus.Edit(3, [](Station& s) { EXPECT_EQ(s.Format(), Format(FrameMode::Rtu)); });
}
