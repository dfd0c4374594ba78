// The PV trend: plot box, scale, grid, the sample rings and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "monitor/trend_sampler.h"
#include "monitor/trend_scale.h"

TEST(TrendScale, PlotBoxFollowsTheHeightWithinTheRing) {
    const TrendGeometry g = TrendGeometryFor(658);
    EXPECT_EQ(g.TrendCanvasHeight, 250);
    EXPECT_EQ(g.TrendCanvasWidth, 785);
    EXPECT_EQ(g.TrendBottom, 225);
    EXPECT_EQ(g.TrendLeft, 35);
    EXPECT_EQ(g.TrendRight, 755);
    EXPECT_EQ(g.TrendWidth(), 720);
    // A window tall enough for more columns than a ring holds draws a ring's worth.
    const TrendGeometry tall = TrendGeometryFor(2000);
    EXPECT_EQ(tall.TrendWidth(), 2000);
    EXPECT_EQ(tall.TrendRight, tall.TrendLeft + 2000);
    EXPECT_EQ(TrendGeometryFor(0).TrendWidth(), 0);
    EXPECT_EQ(TrendLimit(TrendGeometryFor(658)), 195);
    EXPECT_EQ(TrendLimit(TrendGeometryFor(20)), 1);
}

TEST(TrendScale, FinestScaleThatKeepsTheRangeInTheBox) {
    const struct {
        int range, limit;
        TrendScale fit;
    } cases[] = {
        {0, 195, {10, false}},   {19, 195, {10, false}},  {20, 195, {9, false}},  {97, 195, {2, false}},
        {98, 195, {1, false}},   {194, 195, {1, false}},  {195, 195, {1, true}},  {390, 195, {2, true}},
        {391, 195, {2, true}},   {392, 195, {3, true}},   {65535, 1, {32768, true}}, {65535, -40, {32768, true}}, {-5, 195, {10, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitScale(c.range, c.limit, true), c.fit) << c.range << "/" << c.limit;
    // Whatever the window, the range fits and a finer scale would not.
    for (int limit : {1, 2, 7, 195, 700}) {
        for (int range : {0, 1, 5, 199, 1000, 65535}) {
            const TrendScale f = FitScale(range, limit, true);
            EXPECT_LE(ValuePixels(f, range), std::max(limit, 1)) << range << "/" << limit;
            if (f.Divide && f.Factor > 1) {
                EXPECT_GT(range / (f.Factor - 1), limit);
            }
        }
    }
}

TEST(TrendScale, GridStepsKeepLinesApartAndCentring) {
    EXPECT_EQ(TrendGridStep({1, false}), 50);
    EXPECT_EQ(TrendGridStep({4, false}), 50);
    EXPECT_EQ(TrendGridStep({5, false}), 10);
    EXPECT_EQ(TrendGridStep({10, false}), 10);
    const struct {
        int scale, step;
    } dividing[] = {{1, 20}, {2, 50}, {3, 100}, {5, 100}, {6, 200}, {30, 1000}, {1000, 20000}};
    for (const auto& c : dividing) EXPECT_EQ(TrendGridStep({c.scale, true}), c.step) << c.scale;
    for (int scale = 1; scale < 5000; scale += 7) {
        const int step = TrendGridStep({scale, true});
        EXPECT_GE(step / scale, 20) << scale;
        EXPECT_GE(step, TrendGridStep({scale - 1 > 0 ? scale - 1 : 1, true}));
    }
    // The middle of the range lies at half the bottom line's height.
    TrendScale multiplied{10, false};
    CentreOn(multiplied, 250, 225);
    EXPECT_EQ(multiplied.Base, 250 - 11);
    TrendScale divided{2, true};
    CentreOn(divided, 200, 225);
    EXPECT_EQ(divided.Base, 200 - 224);
}

namespace {
struct Trend : testing::Test {
    void SetUp() override {
        s.SlotRunning[0] = true;
        s.RunningCount = 1;
        s.SelectedSlot = 0;
        s.Trend.Geometry = TrendGeometryFor(658);
    }
    // One second: a sample, drawn as the sampler says (a step that leaves
    // its band drawn whole), then the positions move on.
    TrendDraw Second(int Pv) {
        s.SlotPV[0] = static_cast<uint16_t>(Pv);
        const TrendDraw draw = SampleTrend(s);
        if (draw == TrendDraw::Full || (draw == TrendDraw::Step && TrendStepFor(s.Trend, 0).Redraw)) {
            ScaleTrend(s.Trend, 0);
            s.Trend.TrendDrawnSlot = 0;
        }
        AdvanceTrend(s);
        return draw;
    }
    MonitorState s;
};
}  // namespace

TEST_F(Trend, TheRingWrapsBeforeItIsWrittenAndItsMinMaxFollow) {
    s.Trend.Geometry.TrendRight = s.Trend.Geometry.TrendLeft + 5;
    for (int v : {100, 90, 120, 110, 105}) Second(v);
    EXPECT_FALSE(s.Trend.TrendWrapped[0]);
    EXPECT_EQ(s.Trend.TrendMax[0], 120);
    EXPECT_EQ(s.Trend.TrendMin[0], 90);
    Second(0xFFF6);  // -1.0
    EXPECT_TRUE(s.Trend.TrendWrapped[0]);
    EXPECT_EQ(s.Trend.TrendRing[0][0], -10);
    EXPECT_EQ(s.Trend.TrendPos[0], 1);
    EXPECT_EQ(s.Trend.TrendMin[0], -10);
    // A full ring of the widest window stays inside the ring.
    s.Trend.Geometry = TrendGeometryFor(4000);
    EmptyTrend(s.Trend, 0);
    for (int i = 0; i < 2 * TrendRingSize + 3; ++i) Second(i);
    EXPECT_EQ(s.Trend.TrendPos[0], 3);
    EXPECT_EQ(s.Trend.TrendRing[0][2], 2 * TrendRingSize + 2);
    // A slot that does not run is not sampled.
    EXPECT_EQ(s.Trend.TrendPos[1], 0);
}

TEST_F(Trend, TicksRescanAndTheCountersWrap) {
    s.Trend.Geometry.TrendRight = s.Trend.Geometry.TrendLeft + 100;
    s.Trend.TrendShown = true;
    EXPECT_EQ(Second(500), TrendDraw::Full);
    for (int i = 0; i < 99; ++i) Second(i == 50 ? 3000 : 500);
    EXPECT_EQ(s.Trend.TrendRange, 2500);
    // A range that narrows by more than 50 pixels at a rescan (every 120th
    // sample once wrapped) redraws the trace.
    while (s.Trend.TrendTicks[0] < 240) Second(500);
    EXPECT_EQ(s.Trend.TrendMax[0], 3000);
    EXPECT_EQ(Second(500), TrendDraw::Full);
    EXPECT_EQ(s.Trend.TrendMax[0], 500);
    EXPECT_EQ(Second(500), TrendDraw::Step);
    s.Trend.TrendTicks[0] = 11999;
    Second(500);
    EXPECT_EQ(s.Trend.TrendTicks[0], 120);
}

TEST_F(Trend, ConstantValueOnTheMiddleLineAndBandLeft) {
    s.Trend.TrendShown = true;
    EXPECT_EQ(Second(253), TrendDraw::Full);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Second(253), TrendDraw::Step);
    ScaleTrend(s.Trend, 0);
    EXPECT_EQ(s.Trend.TrendRange, 0);
    EXPECT_EQ(s.Trend.Scale.Factor, 10);
    EXPECT_FALSE(s.Trend.Scale.Divide);
    const TrendGeometry& g = s.Trend.Geometry;
    EXPECT_NEAR(TrendY(s.Trend, 253), g.TrendBottom / 2, 10);
    const std::vector<TrendPoint> trace = TrendTrace(s.Trend, 0);
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].X, g.TrendLeft + 1);
    for (const TrendPoint& p : trace) EXPECT_EQ(p.Y, TrendY(s.Trend, 253));
    // The grid: lines above the base, labelled in whole units.
    const std::vector<TrendGridLine> grid = TrendGrid(s.Trend);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.front().Label, std::to_string((s.Trend.Scale.Base / 50 + 1) * 5) + ".0");
    for (const TrendGridLine& line : grid) EXPECT_GT(line.Y, 0);

    // The newest point leaves the band: the trace is drawn again, rescaled.
    s.SlotPV[0] = 400;
    SampleTrend(s);
    EXPECT_TRUE(TrendStepFor(s.Trend, 0).Redraw);
    s.SlotPV[0] = 254;
    SampleTrend(s);
    const TrendStep step = TrendStepFor(s.Trend, 0);
    EXPECT_FALSE(step.Redraw);
    EXPECT_FALSE(step.Scroll);
    EXPECT_EQ(step.Point.X, g.TrendLeft + s.Trend.TrendTicks[0]);
}

TEST_F(Trend, MarksEverySixtySamplesWithTheirValue) {
    s.Trend.TrendShown = true;
    for (int i = 0; i < 130; ++i) Second(i == 60 ? 0xFFFB : 250);
    ScaleTrend(s.Trend, 0);
    int marks = 0;
    for (const TrendPoint& p : TrendTrace(s.Trend, 0)) {
        if (!p.Mark) continue;
        ++marks;
        const int column = p.X - s.Trend.Geometry.TrendLeft;
        EXPECT_EQ(p.Label, column == 60 ? "-0.5" : "25.0") << column;
    }
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(TrendMarkLabel(-5), "-0.5");
    EXPECT_EQ(TrendMarkLabel(1234), "123.4");
    EXPECT_EQ(TrendMarkLabel(-1234), "-123.4");
}

TEST_F(Trend, ASampleWithoutAValueIsAGapNotAValue) {
    // "No connect": the input shows no value.
    const auto noValue = [&] {
        s.SensorStatus[0] = 0x8003;
        Second(0x8003);
        s.SensorStatus[0] = 0;
    };
    s.Trend.TrendShown = true;
    for (int pv : {250, 251, 252}) Second(pv);
    noValue();
    noValue();
    Second(253);
    EXPECT_EQ(s.Trend.TrendMin[0], 251);
    EXPECT_EQ(s.Trend.TrendMax[0], 253);
    EXPECT_EQ(s.Trend.TrendRing[0][3], TrendNoValue);
    ScaleTrend(s.Trend, 0);
    EXPECT_EQ(s.Trend.TrendRange, 2);
    const std::vector<TrendPoint> trace = TrendTrace(s.Trend, 0);
    ASSERT_EQ(trace.size(), 5u);
    const bool gaps[] = {false, false, true, true, false};
    for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].Gap, gaps[i]) << i;
    // The rescans of a wrapped ring leave the gaps out too.
    s.Trend.Geometry.TrendRight = s.Trend.Geometry.TrendLeft + 6;
    while (s.Trend.TrendTicks[0] < 240) {
        if (s.Trend.TrendTicks[0] % 7 == 0)
            noValue();
        else
            Second(260);
    }
    EXPECT_EQ(s.Trend.TrendMin[0], 260);
    EXPECT_EQ(s.Trend.TrendMax[0], 260);
    // The newest sample a gap: nothing to draw to it, no redraw for it.
    s.SensorStatus[0] = 0x8003;
    SampleTrend(s);
    const TrendStep step = TrendStepFor(s.Trend, 0);
    EXPECT_TRUE(step.Point.Gap);
    EXPECT_FALSE(step.Redraw);
}
