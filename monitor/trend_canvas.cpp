#include "monitor/trend_canvas.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

#include "monitor/trend_sampler.h"

namespace {
const QColor GridColour(0xC0, 0xC0, 0xC0);
// Axes reach past the plot box by these many pixels.
constexpr int AxisLeftReach = 15, AxisRightReach = 10, AxisDownReach = 15, GridRightReach = 5;
// Grid labels stand this far left of the plot box, a little above their line.
constexpr int GridLabelLeft = 32, GridLabelRaise = 4;

QFont LabelFont(const TrendGeometry& G) {
    QFont font;
    font.setPixelSize(std::max(8, G.TrendCanvasHeight / 24));
    return font;
}
}  // namespace

void TrendCanvas::DrawTrendAxes(QPainter& P, const TrendGeometry& G) {
    P.fillRect(0, 0, G.TrendCanvasWidth, G.TrendCanvasHeight, Qt::black);
    P.setPen(Qt::white);
    P.drawLine(G.TrendLeft - AxisLeftReach, G.TrendBottom, G.TrendRight + AxisRightReach, G.TrendBottom);
    P.drawLine(G.TrendLeft, G.TrendTop, G.TrendLeft, G.TrendBottom + AxisDownReach);
}

void TrendCanvas::DrawTrendScale(QPainter& P, TrendState& T, int Slot) {
    ScaleTrend(T, Slot);
    const TrendGeometry& g = T.Geometry;
    for (const TrendGridLine& line : TrendGrid(T)) {
        P.setPen(GridColour);
        P.drawLine(g.TrendLeft, line.Y, g.TrendRight + GridRightReach, line.Y);
        P.setPen(Qt::white);
        P.drawText(g.TrendLeft - GridLabelLeft, line.Y - GridLabelRaise, QString::fromStdString(line.Label));
    }
    P.setPen(Qt::white);
}

void TrendCanvas::LineTo(QPainter& P, TrendState& T, const TrendPoint& Point) {
    const TrendGeometry& g = T.Geometry;
    P.setPen(Qt::white);
    if (!Point.Gap) {
        // After a gap the trace starts again at its next value.
        const QPoint to(Point.X, Point.Y);
        P.drawLine(T.TrendLastGap ? to : QPoint(T.TrendLastX, T.TrendLastY), to);
    }
    T.TrendLastX = Point.X;
    T.TrendLastY = Point.Y;
    T.TrendLastGap = Point.Gap;
    if (!Point.Mark) return;
    // Within the plot: the time axis is not marked.
    P.setPen(QPen(GridColour, 1, Qt::DotLine));
    P.drawLine(Point.X, g.TrendTop, Point.X, g.TrendBottom - 1);
    if (Point.Label.empty()) return;
    // The value stands left of its mark.
    const QString text = QString::fromStdString(Point.Label);
    P.setPen(Qt::white);
    P.drawText(QRect(g.TrendLeft, Point.Y - 14, Point.X - g.TrendLeft - 2, 12), Qt::AlignRight | Qt::AlignVCenter,
               text);
}

void TrendCanvas::DrawTrendFull(TrendState& T, int Slot) {
    const TrendGeometry& g = T.Geometry;
    if (g.TrendCanvasWidth <= 0 || g.TrendCanvasHeight <= 0) return;
    T.TrendRedrawFlag = true;
    T.TrendDrawnSlot = Slot;
    if (image_.width() != g.TrendCanvasWidth || image_.height() != g.TrendCanvasHeight)
        image_ = QImage(g.TrendCanvasWidth, g.TrendCanvasHeight, QImage::Format_RGB32);
    QPainter painter(&image_);
    painter.setFont(LabelFont(g));
    DrawTrendAxes(painter, g);
    DrawTrendScale(painter, T, Slot);
    for (const TrendPoint& point : TrendTrace(T, Slot)) LineTo(painter, T, point);
    T.TrendRedrawFlag = false;
}

void TrendCanvas::DrawTrendStep(TrendState& T, int Slot) {
    const TrendStep step = TrendStepFor(T, Slot);
    if (step.Redraw || image_.isNull()) {
        DrawTrendFull(T, Slot);
        return;
    }
    const TrendGeometry& g = T.Geometry;
    QPainter painter(&image_);
    painter.setFont(LabelFont(g));
    if (step.Scroll) {
        ScrollPlot(painter, T);
        --T.TrendLastX;
    }
    LineTo(painter, T, step.Point);
}

void TrendCanvas::ScrollPlot(QPainter& P, const TrendState& T) {
    const TrendGeometry& g = T.Geometry;
    // Between the value axis and the right edge of the box, above the time
    // axis: the axes, the grid's reach past the box and the labels stay.
    const QRect plot(g.TrendLeft + 1, g.TrendTop, g.TrendRight - g.TrendLeft, g.TrendBottom - g.TrendTop);
    const QImage area = image_.copy(plot.adjusted(1, 0, 0, 0));
    P.drawImage(plot.left(), plot.top(), area);
    P.fillRect(plot.right(), plot.top(), 1, plot.height(), Qt::black);
    P.setPen(GridColour);
    for (const TrendGridLine& line : TrendGrid(T))
        if (plot.contains(plot.right(), line.Y)) P.drawPoint(plot.right(), line.Y);
}
