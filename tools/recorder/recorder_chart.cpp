/*
 * Draws the recorder's chart into a QImage, with geometry scaled from a 600-pixel design. Sample N
 * of each device lives in RecorderState's rings at column N modulo the plot width. RedrawGrid sets
 * the scale from the shown traces or the Fix boxes, draws the grid and sets each trace's starting
 * y. DrawSampleColumn then joins each trace to its new point and scrolls the image one pixel once
 * the plot is full. PlotNewestSample chooses between adding one column and redrawing the visible
 * window when Auto mode widened the range.
 */
#include "tools/recorder/recorder_chart.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_colours.h"

namespace {
// The chart as laid out for a window 600 pixels high.
constexpr int DesignHeight = 600;
constexpr TrendGeometry Design{365, 795, 5, 35, 345, 755};
// The height kept free of the scale: 10 pixels.
constexpr int ScaleMargin = 10;
// Samples whose number divides by this get a dotted line, their time and value labels: 0, 60, 120
// and so on.
constexpr int TimeLineEvery = 60;
// The value a replayed dropped device holds.
constexpr int MarkerValue = RecDroppedWord;
constexpr int LabelPixels = 11;
constexpr int MostLabelPixels = 12;
constexpr int LeastLabelPixels = 6;
// Between a grid label and the y axis.
constexpr int LabelGap = 3;
// As wide as any grid label: its digits are as wide as any.
constexpr char WidestLabel[] = "-8888.8";

// The chart's texts grow with the window only as far as the time texts, 60
// columns apart whatever the size, stay apart.
int TextPixels(const TrendGeometry& G) {
    // Integer scaling: a canvas 1.5 times the design height gives 16, clamped to 12; half gives 5,
    // raised to 8.
    return std::clamp(LabelPixels * G.TrendCanvasHeight / Design.TrendCanvasHeight, 8, MostLabelPixels);
}

std::string TimeText(const SampleTime4& T) {
    return std::to_string(T.Hour) + ":" + std::to_string(T.Minute) + ":" + std::to_string(T.Second);
}

// Nothing for empty text, trailing characters or overflow; from_chars takes a leading minus but no
// plus.
std::optional<int> Whole(std::string_view Text) {
    int value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
    return value;
}
}  // namespace

TrendGeometry RecorderGeometry(int Height) { return ScaleGeometry(Design, Height, DesignHeight, RecRingColumns); }

// Steps down one pixel at a time from the chart's text size until WidestLabel fits left of the
// plot, stopping at LeastLabelPixels even if it still does not fit.
QFont ScaleLabelFont(QFont Font, const TrendGeometry& Geometry) {
    const int room = Geometry.TrendLeft - LabelGap;
    for (int pixels = TextPixels(Geometry);; --pixels) {
        Font.setPixelSize(pixels);
        if (pixels <= LeastLabelPixels ||
            QFontMetrics(Font).horizontalAdvance(QString::fromLatin1(WidestLabel)) <= room)
            return Font;
    }
}

// Trims spaces, takes one leading minus, whole digits and at most one fractional digit. " -1.5 "
// gives -15 and "25" gives 250. "25." and "2.55" give nothing, and so does "3276.8", which exceeds
// int16. A second minus leaves a negative whole part, refused below.
std::optional<int> ScaleBoxTenths(const std::string& Text) {
    std::string_view t = Text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    const bool negative = t.starts_with('-');
    if (negative) t.remove_prefix(1);
    const size_t point = t.find('.');
    const auto whole = Whole(t.substr(0, point));
    if (!whole || *whole < 0 || (t.size() > 0 && t.front() == '+')) return std::nullopt;
    long long tenths = *whole * 10LL;
    if (point != std::string_view::npos) {
        const std::string_view fraction = t.substr(point + 1);
        if (fraction.size() != 1 || fraction[0] < '0' || fraction[0] > '9') return std::nullopt;
        tenths += fraction[0] - '0';
    }
    if (negative) tenths = -tenths;
    // Within what a record holds.
    if (tenths < std::numeric_limits<int16_t>::min() || tenths > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int>(tenths);
}

RecorderChart::RecorderChart(RecorderState& State, ChartBoxes& Boxes) : s_(State), boxes_(Boxes) {
    SetGeometry(RecorderGeometry(DesignHeight));
}

// The new image holds only the axes until the grid and columns are drawn again.
void RecorderChart::SetGeometry(const TrendGeometry& Geometry) {
    g_ = Geometry;
    s_.TrendWidth = std::max(1, g_.TrendWidth());
    image_ = QImage(std::max(1, g_.TrendCanvasWidth), std::max(1, g_.TrendCanvasHeight), QImage::Format_RGB32);
    DrawAxes();
}

void RecorderChart::FontFor(QPainter& Painter) const {
    QFont font = Painter.font();
    font.setPixelSize(TextPixels(g_));
    Painter.setFont(font);
}

void RecorderChart::Restart() {
    for (auto& ring : s_.RecRing) ring.fill(0);
    s_.RecTimeRing.fill({});
    if (s_.RecAutoScale) boxes_.ShowScale({}, {});
    DrawAxes();
}

void RecorderChart::DrawAxes() {
    QPainter p(&image_);
    p.fillRect(0, 0, g_.TrendCanvasWidth, g_.TrendCanvasHeight, s_.RecBackColor);
    p.setPen(QPen(s_.RecForeColor, 1));
    p.drawLine(g_.TrendLeft - 20, g_.TrendBottom + 1, g_.TrendRight + 25, g_.TrendBottom + 1);
    p.drawLine(g_.TrendLeft - 1, g_.TrendTop + 2, g_.TrendLeft - 1, g_.TrendCanvasHeight - 5);
}

bool RecorderChart::Drawn(int Device) const {
    const auto d = static_cast<size_t>(Device);
    return s_.RecShown[d] && s_.RecAddress[d] != 0;
}

void RecorderChart::UpdateTraceVisible() {
    s_.TrendShown = false;
    for (int d = 0; d < RecDevices; ++d) s_.TrendShown = s_.TrendShown || Drawn(d);
}

// Only widens. It takes the extremes of shown devices not yet dropped (RecDroppedAt -1) and moves
// the range outward, never inward, so RedrawGrid empties the range first.
bool RecorderChart::UpdateAutoRange() {
    if (!s_.RecAutoScale) return false;
    int hi = -32767;
    int lo = 32768;
    for (int d = 0; d < RecDevices; ++d) {
        const auto i = static_cast<size_t>(d);
        if (!Drawn(d) || s_.RecDroppedAt[i] != -1) continue;
        hi = std::max(hi, s_.TrendMax[i]);
        lo = std::min(lo, s_.TrendMin[i]);
    }
    bool changed = false;
    if (hi > s_.RecScaleMax) {
        s_.RecScaleMax = hi;
        changed = true;
    }
    if (lo < s_.RecScaleMin) {
        s_.RecScaleMin = lo;
        changed = true;
    }
    return changed;
}

// Both boxes must parse and Max must exceed Min; Max 10 with Min 10 switches to Auto.
void RecorderChart::ReadFixRange() {
    const auto max = ScaleBoxTenths(boxes_.MaxScaleText());
    const auto min = ScaleBoxTenths(boxes_.MinScaleText());
    if (max && min && *max > *min) {
        s_.RecScaleMax = *max;
        s_.RecScaleMin = *min;
        return;
    }
    s_.RecAutoScale = true;
    boxes_.ShowAutoMode();
}

int RecorderChart::Clamped(int Y) const { return std::clamp(Y, g_.TrendTop, g_.TrendBottom); }

void RecorderChart::RedrawGrid(int First) {
    DrawAxes();
    // An empty range, so Fix values or the shown traces set it afresh; in Fix mode UpdateAutoRange
    // changes nothing unless ReadFixRange fell back to Auto.
    s_.RecScaleMax = -32767;
    s_.RecScaleMin = 32767;
    if (!s_.RecAutoScale) ReadFixRange();
    UpdateAutoRange();
    // Nothing shown: an empty range around 0.
    if (s_.RecScaleMax < s_.RecScaleMin) s_.RecScaleMax = s_.RecScaleMin = 0;
    // One tenth of room each side: a range of 0 to 100 is fitted as 102 tenths, from -1 to 101.
    const int hi = s_.RecScaleMax + 1;
    const int lo = s_.RecScaleMin - 1;
    s_.Scale = FitScale(hi - lo, g_.TrendBottom - ScaleMargin, s_.RecAutoScale);
    const int mid = (s_.RecScaleMin + s_.RecScaleMax) / 2;
    CentreOn(s_.Scale, mid, g_.TrendBottom);
    // The chart spans no value a record cannot hold, as far as its height
    // allows; beyond that the boxes show what Fix mode can take, and the
    // grid labels no value they do not show.
    constexpr int Lowest = std::numeric_limits<int16_t>::min(), Highest = std::numeric_limits<int16_t>::max();
    const int span = 2 * (mid - s_.Scale.Base);
    KeepWithin(s_.Scale, span, Lowest, Highest);
    s_.RecScaleMax = s_.Scale.Base + span;
    s_.RecScaleMin = s_.Scale.Base;
    const int shownMax = std::min(s_.RecScaleMax, Highest), shownMin = std::max(s_.RecScaleMin, Lowest);
    if (s_.RecAutoScale) boxes_.ShowScale(ValueText(shownMax), ValueText(shownMin));

    QPainter p(&image_);
    p.setFont(ScaleLabelFont(p.font(), g_));
    p.setPen(QPen(s_.RecForeColor, 1));
    const int step = GridStep(s_.Scale);
    const int lineHeight = p.fontMetrics().height();
    labels_.clear();
    // Lines start one step above the base's grid floor and rise until they leave the image; labels
    // are drawn only away from the top and bottom edges and within the shown range.
    for (int v = GridFloor(s_.Scale.Base, step) + step;; v += step) {
        const int y = ValueToY(s_.Scale, g_.TrendBottom, v);
        if (y <= 0) break;
        p.drawLine(g_.TrendLeft, y, g_.TrendRight + 20, y);
        if (y <= g_.TrendTop + 6 || y >= g_.TrendBottom - 10 || v > shownMax || v < shownMin) continue;
        labels_.push_back(v);
        // A label wider than its room, in the smallest font, runs on over
        // the axis rather than off the picture.
        const QString label = QString::fromStdString(ValueText(v));
        const int width = std::max(g_.TrendLeft - LabelGap, p.fontMetrics().horizontalAdvance(label));
        p.drawText(QRect(0, y - lineHeight / 2, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    // Each shown trace restarts from its value at sample First, so the next column joins on;
    // hidden traces keep their old y, clamped into the plot.
    const auto start = static_cast<size_t>(Column(std::max(First, 0)));
    for (int d = 0; d < RecDevices; ++d) {
        const auto i = static_cast<size_t>(d);
        if (Drawn(d)) s_.RecLastY[i] = ValueToY(s_.Scale, g_.TrendBottom, s_.RecRing[i][start]);
        s_.RecLastY[i] = Clamped(s_.RecLastY[i]);
    }
    s_.TrendColumn = 0;
}

// A device shows Err when its replayed value is the dropped marker or it was dropped at or before
// N. The marker also clears its address, hiding the trace from then on through Drawn. Devices
// without an address keep their box.
void RecorderChart::ShowSampleValues(int N) {
    const auto c = static_cast<size_t>(Column(N));
    boxes_.ShowSampleTime(TimeText(s_.RecTimeRing[c]));
    for (int d = 0; d < RecDevices; ++d) {
        const auto i = static_cast<size_t>(d);
        const int v = s_.RecRing[i][c];
        const bool dropped = v == MarkerValue || (s_.RecDroppedAt[i] != -1 && s_.RecDroppedAt[i] <= N);
        if (v == MarkerValue) s_.RecAddress[i] = 0;  // the trace ends here
        if (dropped)
            boxes_.ShowPv(d, "Err");
        else if (s_.RecAddress[i] != 0)
            boxes_.ShowPv(d, ValueText(v));
    }
}

// Each shown trace gets a 2-pixel line from its last y to the new clamped y. On time-line samples,
// the time is drawn once 30 columns in and the values once 21 columns in, away from the plot's
// edges.
void RecorderChart::DrawSampleColumn(int N) {
    const auto c = static_cast<size_t>(Column(N));
    ShowSampleValues(N);
    QPainter p(&image_);
    FontFor(p);
    const int x = g_.TrendLeft + s_.TrendColumn;
    for (int d = 0; d < RecDevices; ++d) {
        const auto i = static_cast<size_t>(d);
        if (!Drawn(d)) continue;
        const int y = Clamped(ValueToY(s_.Scale, g_.TrendBottom, s_.RecRing[i][c]));
        p.setPen(QPen(DeviceColour(d), 2));
        p.drawLine(x, s_.RecLastY[i], x + 1, y);
        s_.RecLastY[i] = y;
    }
    if (N % TimeLineEvery == 0) {
        p.setPen(QPen(s_.RecForeColor, 1, Qt::DotLine));
        p.drawLine(x, g_.TrendTop, x, g_.TrendBottom);
        const int textHeight = p.fontMetrics().height();
        if (s_.TrendColumn > 30)
            p.drawText(QPoint(x - 35, g_.TrendBottom + 4 + p.fontMetrics().ascent()),
                       QString::fromStdString(TimeText(s_.RecTimeRing[c])));
        for (int d = 0; d < RecDevices && s_.TrendColumn >= 21; ++d) {
            const auto i = static_cast<size_t>(d);
            const int y = s_.RecLastY[i];
            if (!Drawn(d) || y <= g_.TrendTop + 2 || y >= g_.TrendBottom - 16) continue;
            p.setPen(DeviceColour(d));
            p.drawText(QRect(x - 20, y + 2, 60, textHeight), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromStdString(ValueText(s_.RecRing[i][c])));
        }
    }
    // Once TrendColumn reaches the width W, the picture right of the left edge is copied one pixel
    // left and TrendColumn stays at W - 1, so each later sample draws into the last column.
    if (++s_.TrendColumn < g_.TrendWidth()) return;
    // Full: everything moves one pixel to the left.
    const QRect from(g_.TrendLeft + 1, g_.TrendTop, g_.TrendRight + 14 - g_.TrendLeft, g_.TrendCanvasHeight - g_.TrendTop);
    const QImage moved = image_.copy(from);
    p.drawImage(g_.TrendLeft, g_.TrendTop, moved);
    s_.TrendColumn = g_.TrendWidth() - 1;
}

// At most the plot's width of samples, ending at the newest. With 1000 samples, width 400 and no
// sweep in progress, last is 999, the grid starts at 599 and columns 600 to 999 are drawn.
void RecorderChart::RedrawAll() {
    const int last = s_.RecInSweep ? s_.RecSampleCount : s_.RecSampleCount - 1;
    const int first = std::max(last - g_.TrendWidth(), 0);
    RedrawGrid(first);
    for (int n = first + 1; n <= last; ++n) DrawSampleColumn(n);
}

// Sample 0 has no earlier point to join, so it only sets the grid and shows the values.
void RecorderChart::PlotNewestSample() {
    if (!s_.TrendShown) return;
    if (s_.RecSampleCount == 0) {
        RedrawGrid(0);
        ShowSampleValues(0);
    } else if (UpdateAutoRange()) {
        RedrawAll();
    } else {
        DrawSampleColumn(s_.RecSampleCount);
    }
}
