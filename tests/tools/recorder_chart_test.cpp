#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_chart.h"
#include "tools/recorder/recorder_colours.h"

namespace {
struct FakeBoxes : ChartBoxes {
    std::string MaxScaleText() const override { return max; }
    std::string MinScaleText() const override { return min; }
    void ShowScale(const std::string& Max, const std::string& Min) override {
        max = Max;
        min = Min;
    }
    void ShowAutoMode() override { ++autoShown; }
    void ShowPv(int Device, const std::string& Text) override { pv[static_cast<size_t>(Device)] = Text; }
    void ShowSampleTime(const std::string& Text) override { time = Text; }
    std::string max, min, time;
    std::array<std::string, RecDevices> pv;
    int autoShown = 0;
};

class ChartTest : public testing::Test {
protected:
    ChartTest() : chart(s, boxes) { chart.SetGeometry(RecorderGeometry(600)); }

    // Device 1 at address 1 sampled with Values, one per sample, as acquisition stores them.
    void Samples(std::initializer_list<int> Values) {
        s.RecAddress[0] = 1;
        for (const int v : Values) {
            s.RecRing[0][static_cast<size_t>(s.RecSampleCount % s.TrendWidth)] = v;
            s.TrendMax[0] = s.RecSampleCount == 0 ? v : std::max(s.TrendMax[0], v);
            s.TrendMin[0] = s.RecSampleCount == 0 ? v : std::min(s.TrendMin[0], v);
            s.RecInSweep = true;
            chart.UpdateTraceVisible();
            chart.PlotNewestSample();
            s.RecInSweep = false;
            ++s.RecSampleCount;
        }
    }

    std::unique_ptr<RecorderState> state = std::make_unique<RecorderState>();
    RecorderState& s = *state;
    FakeBoxes boxes;
    RecorderChart chart;
};

TEST_F(ChartTest, AWindow600PixelsHigh) {
    const TrendGeometry& g = chart.Geometry();
    EXPECT_EQ(g.TrendLeft, 35);
    EXPECT_EQ(g.TrendRight, 755);
    EXPECT_EQ(g.TrendTop, 5);
    EXPECT_EQ(g.TrendBottom, 345);
    EXPECT_EQ(s.TrendWidth, 720);
    EXPECT_EQ(chart.Image().size(), QSize(795, 365));
    // Taller than the rings allow: 1800 columns.
    chart.SetGeometry(RecorderGeometry(1600));
    EXPECT_EQ(s.TrendWidth, 1800);
}

TEST_F(ChartTest, AutoScaleAndGridFollowTheValues) {
    const struct {
        int Low, High;
        bool Divide;
        int Factor;
        const char *Max, *Min;
    } cases[] = {
        {200, 260, false, 5, "26.4", "19.6"},
        {0, 700, true, 3, "86.6", "-16.6"},
    };
    for (const auto& c : cases) {
        s.RecSampleCount = 0;
        Samples({c.Low, c.High});
        EXPECT_EQ(s.Scale.Divide, c.Divide) << c.Low;
        EXPECT_EQ(s.Scale.Factor, c.Factor) << c.Low;
        EXPECT_EQ(boxes.max, c.Max);
        EXPECT_EQ(boxes.min, c.Min);
        EXPECT_EQ(boxes.pv[0], ValueText(c.High));
    }
}

TEST_F(ChartTest, FixScaleReadsTheBoxesAsShownAndFallsBackToAutoWhenItCannot) {
    const struct {
        const char *Max, *Min;
        bool Fix;
    } cases[] = {
        {"25.0", "20", true}, {"25", "-1.5", true}, {"100", "100", false},
        {"10.0", "20.0", false}, {"abc", "1", false}, {"1.25", "0", false},
    };
    for (const auto& c : cases) {
        s.RecAutoScale = false;
        boxes.max = c.Max;
        boxes.min = c.Min;
        boxes.autoShown = 0;
        chart.RedrawGrid(0);
        EXPECT_EQ(!s.RecAutoScale, c.Fix) << c.Max << " " << c.Min;
        EXPECT_EQ(boxes.autoShown, c.Fix ? 0 : 1);
    }
    EXPECT_EQ(ScaleBoxTenths("25.0"), 250);
    EXPECT_EQ(ScaleBoxTenths(" 25 "), 250);
    EXPECT_EQ(ScaleBoxTenths("-1.5"), -15);
    EXPECT_EQ(ScaleBoxTenths("+2"), std::nullopt);
    // Within what a record holds.
    EXPECT_EQ(ScaleBoxTenths("-3276.8"), -32768);
    EXPECT_EQ(ScaleBoxTenths("3276.8"), std::nullopt);
    EXPECT_EQ(ScaleBoxTenths("2147483647"), std::nullopt);
    EXPECT_EQ(ScaleBoxTenths("--5"), std::nullopt);
    EXPECT_EQ(ScaleBoxTenths(""), std::nullopt);
}

TEST_F(ChartTest, EverySixtiethSampleGetsADottedTimeLine) {
    s.RecBackColor = QColor(192, 192, 192);
    s.RecForeColor = Qt::black;
    s.RecTimeRing[60] = {10, 20, 30, 0};
    std::initializer_list<int> flat = {250};
    for (int n = 0; n < 61; ++n) Samples(flat);
    const TrendGeometry& g = chart.Geometry();
    // Sample 0 is the lines' starting point: sample 60 is in column 59.
    const int x = g.TrendLeft + 59;
    int dark = 0;
    for (int y = g.TrendTop; y < g.TrendBottom; ++y) dark += chart.Image().pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, g.TrendBottom - g.TrendTop - 20);
    EXPECT_EQ(boxes.time, "10:20:30");
    // Not at another sample.
    dark = 0;
    for (int y = g.TrendTop; y < g.TrendBottom; ++y)
        dark += chart.Image().pixelColor(g.TrendLeft + 30, y) == QColor(Qt::black);
    EXPECT_LT(dark, 15);
}

TEST_F(ChartTest, AFullPlotScrollsOnePixelPerSample) {
    chart.SetGeometry(RecorderGeometry(150));  // 180 columns
    for (int n = 0; n < 200; ++n) Samples({n % 2 == 0 ? 100 : 110});
    EXPECT_EQ(s.TrendColumn, s.TrendWidth - 1);
}
}  // namespace
