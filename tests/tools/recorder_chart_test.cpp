#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include <memory>
#include <optional>
#include <string>
#include <utility>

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
        // The chart spans more than a record holds; the boxes show what it holds.
        {-32768, 32767, true, 196, "3276.7", "-3276.8"},
    };
    for (const auto& c : cases) {
        s.RecSampleCount = 0;
        Samples({c.Low, c.High});
        EXPECT_EQ(s.Scale.Divide, c.Divide) << c.Low;
        EXPECT_EQ(s.Scale.Factor, c.Factor) << c.Low;
        EXPECT_EQ(boxes.max, c.Max);
        EXPECT_EQ(boxes.min, c.Min);
        EXPECT_EQ(boxes.pv[0], ValueText(c.High));
        // Fix mode takes the range shown.
        s.RecAutoScale = false;
        boxes.autoShown = 0;
        chart.RedrawGrid(0);
        EXPECT_FALSE(s.RecAutoScale);
        EXPECT_EQ(boxes.autoShown, 0);
        s.RecAutoScale = true;
    }
}

// A trace at either end of what a record holds: the chart ends there, and
// the grid labels no value beyond what the scale boxes show.
TEST_F(ChartTest, TheScaleBoxesAndTheGridLabelsAgreeAtTheEndsOfTheRange) {
    const struct {
        int Value;
        const char *Max, *Min;
    } cases[] = {
        {32767, "3276.7", "3273.3"},
        {-32768, "-3273.4", "-3276.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        s.RecSampleCount = 0;
        Samples({c.Value, c.Value});
        EXPECT_EQ(boxes.max, c.Max);
        EXPECT_EQ(boxes.min, c.Min);
        const std::vector<int>& labels = chart.Labels();
        ASSERT_FALSE(labels.empty());
        EXPECT_LE(labels.back(), *ScaleBoxTenths(boxes.max));
        EXPECT_GE(labels.front(), *ScaleBoxTenths(boxes.min));
        // The trace runs along the end of the plot box it is at.
        const TrendGeometry& g = chart.Geometry();
        EXPECT_EQ(s.RecLastY[0], c.Value > 0 ? g.TrendTop : g.TrendBottom);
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

// The columns of the image's ink in the rows, within From..To - 1; nothing
// when there is none.
std::optional<std::pair<int, int>> Ink(const QImage& Image, int Top, int Bottom, int From, int To) {
    std::optional<std::pair<int, int>> ink;
    for (int y = std::max(Top, 0); y < std::min(Bottom, Image.height()); ++y)
        for (int x = From; x < To; ++x) {
            if (Image.pixelColor(x, y) == QColor(Qt::white)) continue;
            ink = ink ? std::pair(std::min(ink->first, x), std::max(ink->second, x)) : std::pair(x, x);
        }
    return ink;
}

// At the heights the window takes on screens of 1024x768 and 1920x1080,
// and at its own: each grid label, as wide as labels get, is drawn whole
// in the room left of the y axis.
TEST_F(ChartTest, EveryScaleLabelShowsWholeLeftOfTheAxis) {
    for (const int height : {600, 700, 738, 768, 1000, 1050, 1080}) {
        SCOPED_TRACE(height);
        chart.SetGeometry(RecorderGeometry(height));
        const TrendGeometry& g = chart.Geometry();
        s.RecSampleCount = 0;
        Samples({-32768, 32767});
        const QFont font = ScaleLabelFont(QFont(), g);
        const QFontMetrics metrics(font);
        const int step = GridStep(s.Scale);
        int labels = 0;
        for (int v = GridFloor(s.Scale.Base, step) + step;; v += step) {
            const int y = ValueToY(s.Scale, g.TrendBottom, v);
            if (y <= 0) break;
            if (y <= g.TrendTop + 6 || y >= g.TrendBottom - 10) continue;
            ++labels;
            // The label alone, set as on the chart but with room to spare on its left.
            const QString text = QString::fromStdString(ValueText(v));
            constexpr int Spare = 100;
            const int right = g.TrendLeft - 3;
            QImage alone(Spare + right, metrics.height(), QImage::Format_RGB32);
            alone.fill(Qt::white);
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, Spare + right, metrics.height()), Qt::AlignRight | Qt::AlignVCenter, text);
            p.end();
            const auto whole = Ink(alone, 0, alone.height(), 0, alone.width());
            const auto drawn = Ink(chart.Image(), y - metrics.height(), y + metrics.height(), 0, g.TrendLeft - 1);
            ASSERT_TRUE(whole && drawn) << text.toStdString();
            EXPECT_EQ(drawn->second - drawn->first, whole->second - whole->first) << text.toStdString();
            EXPECT_GT(drawn->first, 0) << text.toStdString();
        }
        EXPECT_GE(labels, 4);
    }
}

TEST_F(ChartTest, AFullPlotScrollsOnePixelPerSample) {
    chart.SetGeometry(RecorderGeometry(150));  // 180 columns
    for (int n = 0; n < 200; ++n) Samples({n % 2 == 0 ? 100 : 110});
    EXPECT_EQ(s.TrendColumn, s.TrendWidth - 1);
}
}  // namespace
