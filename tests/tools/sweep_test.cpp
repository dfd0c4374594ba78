/*
 * Unit tests of the sweep helpers on a bare RecorderState with a trend width of 120. They cover
 * device order, the trend range as the ring wraps, the failure count that drops a device, and the
 * stamping of each record with marker, time and 'Z'.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tools/recorder/sweep.h"

namespace {
class SweepTest : public testing::Test {
protected:
    // The state lives on the heap and s is a reference to it; the trend width is also the ring's
    // length.
    SweepTest() : s(*state) { s.TrendWidth = 120; }
    std::unique_ptr<RecorderState> state = std::make_unique<RecorderState>();
    RecorderState& s;
};

TEST_F(SweepTest, NextDeviceSkipsGapsAndStopsAtTheEnd) {
    s.RecAddress[1] = 5;
    s.RecAddress[3] = 7;
    EXPECT_EQ(FirstUsedDevice(s), 1);
    EXPECT_EQ(NextUsedDevice(s, 1), 3);
    EXPECT_EQ(NextUsedDevice(s, 3), RecEnd);
    s.RecAddress[1] = s.RecAddress[3] = 0;
    EXPECT_EQ(FirstUsedDevice(s), RecEnd);
}

// Samples 1 to 119 are 200 except sample 50, which is 900, so the range is 100 to 900 until they
// scroll out.
TEST_F(SweepTest, RangeFollowsTheSamplesAndForgetsWhatScrolledOut) {
    StoreSample(s, 0, 100);
    EXPECT_EQ(s.TrendMax[0], 100);
    EXPECT_EQ(s.TrendMin[0], 100);
    for (s.RecSampleCount = 1; s.RecSampleCount < 120; ++s.RecSampleCount)
        StoreSample(s, 0, s.RecSampleCount == 50 ? 900 : 200);
    EXPECT_EQ(s.TrendMax[0], 900);
    EXPECT_EQ(s.TrendMin[0], 100);
    // The ring has wrapped: at sample 180 (a multiple of 60) the range is
    // taken again from what the ring holds, column 50 overwritten.
    for (; s.RecSampleCount <= 180; ++s.RecSampleCount) StoreSample(s, 0, 300);
    // Samples 120 to 180 overwrite columns 0 to 60, removing the 100 and the 900. Columns 61 to
    // 119 still hold 200, so the range is 200 to 300.
    EXPECT_EQ(s.TrendMax[0], 300);
    EXPECT_EQ(s.TrendMin[0], 200);
    EXPECT_EQ(s.RecRing[0][180 % 120], 300);
}

TEST_F(SweepTest, TheThirdFailureDropsTheDeviceWithItsMarker) {
    s.RecAddress[2] = 9;
    // The count is 40, so the drop is recorded at sample 40.
    s.RecSampleCount = 40;
    EXPECT_FALSE(CountFailure(s, 2));
    EXPECT_FALSE(CountFailure(s, 2));
    EXPECT_TRUE(CountFailure(s, 2));
    EXPECT_EQ(s.RecAddress[2], 0);
    EXPECT_EQ(s.RecDroppedAt[2], 40);
    EXPECT_EQ(s.RecordBuffer[4], 0x80);
    EXPECT_EQ(s.RecordBuffer[5], 0xA5);

    // Every later record carries the marker.
    s.RecordBuffer.fill(0);
    // The buffer was cleared, yet stamping writes device 3's marker again from the dropped state.
    // The time goes to bytes 20 to 23 and to the time ring at the current sample.
    StampSweep(s, {1, 2, 3, 4});
    EXPECT_EQ(s.RecordBuffer[4], 0x80);
    EXPECT_EQ(s.RecordBuffer[5], 0xA5);
    EXPECT_EQ(s.RecordBuffer[20], 1);
    EXPECT_EQ(s.RecordBuffer[23], 4);
    EXPECT_EQ(s.RecordBuffer[24], 'Z');
    EXPECT_EQ(s.RecTimeRing[40], (SampleTime4{1, 2, 3, 4}));

    ClearFailures(s);
    EXPECT_EQ(s.RecDroppedAt[2], -1);
}
}  // namespace
