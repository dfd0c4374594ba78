#pragma once
// The monitor's PV trend drawn on an image of its own: axes, grid and the
// selected slot's trace in full, or one more segment with the plot
// scrolled. The window shows the image in its paint box DrawIme.
#include <QImage>

#include "monitor/trend_state.h"

class QPainter;
struct TrendPoint;

class TrendCanvas {
public:
    // The whole trace of the slot, rescaled.
    void DrawTrendFull(TrendState& T, int Slot);
    // The slot's newest sample; the whole trace when it has left its band.
    void DrawTrendStep(TrendState& T, int Slot);

    const QImage& Image() const { return image_; }

private:
    void DrawTrendAxes(QPainter& P, const TrendGeometry& G);
    void DrawTrendScale(QPainter& P, TrendState& T, int Slot);
    // The plot area, inside the axes, moved one pixel to the left; the
    // column it leaves on the right drawn anew with its grid.
    void ScrollPlot(QPainter& P, const TrendState& T);
    // A line from the last point drawn; a mark and its value when due.
    void LineTo(QPainter& P, TrendState& T, const TrendPoint& Point);

    QImage image_;
};
