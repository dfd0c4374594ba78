/*
 * Checks the moving process value. PvAt gives a motion's value in tenths at a given moment,
 * PvMotionFor gives each station its own motion, and MovePv makes a station's reads follow a clock
 * the test steps by hand.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "sim/process_value.h"
#include "sim/tcsim_options.h"

namespace {
using std::chrono::milliseconds;

TEST(ProcessValue, AWaveAroundItsLevel) {
    // With level 250, swing 30 and a 40 s period, the wave rises first: it peaks at 280 at a
    // quarter period and bottoms at 220 at three quarters.
    const PvMotion motion{250, 30, milliseconds(40'000)};
    const struct {
        int Ms;
        int Tenths;
    } cases[] = {{0, 250}, {10'000, 280}, {20'000, 250}, {30'000, 220}, {40'000, 250}, {50'000, 280}};
    for (const auto& c : cases) EXPECT_EQ(PvAt(motion, milliseconds(c.Ms)), c.Tenths) << c.Ms;
    EXPECT_EQ(PvAt({-15, 0, milliseconds(0)}, milliseconds(123)), -15);
    EXPECT_NE(PvMotionFor(1).Level, PvMotionFor(2).Level);
}

TEST(ProcessValue, EachReadSeesTheValueOfItsMoment) {
    StationOptions options;
    options.Address = 3;
    Station station = MakeStation(options);
    auto now = std::chrono::steady_clock::time_point{};
    const PvMotion motion{400, 50, milliseconds(8'000)};
    MovePv(station, motion, [&] { return now; });
    const Pdu read{modbus_function::ReadRegisters, {0x47, 0x00, 0x00, 0x02}};
    now += milliseconds(2'000);
    const auto first = station.Answer(read);
    now += milliseconds(4'000);
    const auto second = station.Answer(read);
    ASSERT_TRUE(first && second);
    // At 2 s of an 8 s period the wave is at its peak, 400 + 50; at 6 s it is at its trough, 350.
    EXPECT_EQ(WordAt(first->Data, 1), 450);
    EXPECT_EQ(WordAt(second->Data, 1), 350);
    // Other registers read as before.
    EXPECT_EQ(station.Answer({modbus_function::ReadRegisters, {0x47, 0x80, 0x00, 0x01}})->Function, 0x83);
}
}  // namespace
