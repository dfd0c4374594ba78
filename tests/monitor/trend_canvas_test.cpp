// The PV trend drawn: once the ring has wrapped the plot scrolls one pixel a
// second, and what stands around it (the axes, the grid's reach past the
// box, the grid's labels) stays whole however long it runs.
#include "monitor/trend_canvas.h"

#include <QColor>
#include <gtest/gtest.h>

#include <algorithm>

#include "monitor/trend_sampler.h"
#include "monitor/trend_scale.h"

namespace {
struct TrendDrawing : testing::Test {
    void SetUp() override {
        s.SlotRunning[0] = true;
        s.RunningCount = 1;
        s.SelectedSlot = 0;
        s.Trend.Geometry = TrendGeometryFor(329);
        s.Trend.TrendShown = true;
    }
    // One second of the window's sampler.
    void Second(int Pv) {
        s.SlotPV[0] = static_cast<uint16_t>(Pv);
        const TrendDraw draw = SampleTrend(s);
        if (draw == TrendDraw::Full) canvas.DrawTrendFull(s.Trend, 0);
        if (draw == TrendDraw::Step) canvas.DrawTrendStep(s.Trend, 0);
        AdvanceTrend(s);
    }
    MonitorState s;
    TrendCanvas canvas;
};
}  // namespace

TEST_F(TrendDrawing, ScrollingPastTheRingsEndKeepsTheAxesGridAndLabels) {
    const TrendGeometry& g = s.Trend.Geometry;
    // A value between two grid lines, so that the trace crosses none.
    for (int i = 0; i < g.TrendWidth() + 150; ++i) Second(255 + i % 2);
    ASSERT_TRUE(s.Trend.TrendWrapped[0]);
    ASSERT_EQ(s.Trend.TrendDrawnSlot, 0);
    const QImage scrolled = canvas.Image();
    // The same trace drawn whole, at once.
    TrendState whole = s.Trend;
    TrendCanvas fresh;
    fresh.DrawTrendFull(whole, 0);
    ASSERT_EQ(whole.Scale, s.Trend.Scale);
    const QImage& expected = fresh.Image();

    const QColor white(Qt::white), silver(0xC0, 0xC0, 0xC0);
    for (int x = g.TrendLeft - 15; x <= g.TrendRight + 10; ++x)
        EXPECT_EQ(scrolled.pixelColor(x, g.TrendBottom), white) << "time axis at " << x;
    const std::vector<TrendGridLine> grid = TrendGrid(s.Trend);
    ASSERT_FALSE(grid.empty());
    const auto onGrid = [&](int Y) {
        return std::any_of(grid.begin(), grid.end(), [&](const TrendGridLine& L) { return L.Y == Y; });
    };
    for (int y = g.TrendTop; y <= std::min(g.TrendBottom + 15, g.TrendCanvasHeight - 1); ++y) {
        if (!onGrid(y)) {
            EXPECT_EQ(scrolled.pixelColor(g.TrendLeft, y), white) << "value axis at " << y;
        }
    }
    for (const TrendGridLine& line : grid) {
        if (line.Y >= g.TrendBottom) continue;
        for (int x = g.TrendRight - 5; x <= g.TrendRight + 5; ++x)
            EXPECT_EQ(scrolled.pixelColor(x, line.Y), silver) << "grid line " << line.Label << " at " << x;
    }
    // The labels left of the axis are those of a whole drawing.
    for (int y = 0; y < g.TrendCanvasHeight; ++y)
        for (int x = 0; x < g.TrendLeft; ++x)
            ASSERT_EQ(scrolled.pixelColor(x, y), expected.pixelColor(x, y)) << x << "," << y;
}
