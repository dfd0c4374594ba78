#pragma once
// The recorder's chart, drawn into an off-screen image: up to ten traces,
// one pixel column per sample, scrolling one pixel once the plot is full,
// with a value grid, a dotted time line every 60 samples, and Auto or Fix
// scale. Its state is the recorder's module state. No widgets: what it
// shows outside the picture goes through ChartBoxes.
#include <QFont>
#include <QImage>

#include <string>
#include <vector>

#include "app/trend_scale.h"
#include "tools/recorder/recorder_state.h"

class ChartBoxes {
public:
    virtual ~ChartBoxes() = default;
    // The scale boxes: read in Fix mode, set to the range in Auto mode.
    virtual std::string MaxScaleText() const = 0;
    virtual std::string MinScaleText() const = 0;
    virtual void ShowScale(const std::string& Max, const std::string& Min) = 0;
    // Fix mode could not be used: the mode shows Auto again.
    virtual void ShowAutoMode() = 0;
    // A device's value box; an empty text empties it.
    virtual void ShowPv(int Device, const std::string& Text) = 0;
    // The time of day of the sample drawn last.
    virtual void ShowSampleTime(const std::string& Text) = 0;
};

// The chart's geometry for a window Height pixels high.
TrendGeometry RecorderGeometry(int Height);

// A scale box's text in tenths: "25.0", "25" and "-1.5" as shown, within
// what a record holds (-3276.8 to 3276.7); nothing for any other text.
std::optional<int> ScaleBoxTenths(const std::string& Text);

// The font of the grid's labels, which stand in the room left of the plot
// box: as large as the chart's other texts when the widest label fits
// there whole, else as much smaller as it takes.
QFont ScaleLabelFont(QFont Font, const TrendGeometry& Geometry);

class RecorderChart {
public:
    RecorderChart(RecorderState& State, ChartBoxes& Boxes);

    // A new size: the image and the plot's columns follow.
    void SetGeometry(const TrendGeometry& Geometry);
    const TrendGeometry& Geometry() const { return g_; }
    const QImage& Image() const { return image_; }
    // The values the grid's labels show, from the bottom up.
    const std::vector<int>& Labels() const { return labels_; }

    void DrawAxes();
    // A new recording or replay file: no sample is held, and in Auto mode
    // the scale boxes show no range until the first sample is drawn.
    void Restart();
    // TrendShown: some device with an address has its trace shown.
    void UpdateTraceVisible();
    // Auto only: widens the range to the shown traces; true when it did.
    bool UpdateAutoRange();
    // Clears, scales and draws the grid; the lines start at sample First.
    void RedrawGrid(int First);
    void DrawSampleColumn(int N);
    // The value boxes and time of sample N.
    void ShowSampleValues(int N);
    // Redraws the last columns up to the newest sample.
    void RedrawAll();
    // The newest sample: drawn, or the whole chart again when the range grew.
    void PlotNewestSample();

private:
    int Column(int N) const { return N % g_.TrendWidth(); }
    int Clamped(int Y) const;
    bool Drawn(int Device) const;
    void ReadFixRange();
    void FontFor(QPainter& Painter) const;

    RecorderState& s_;
    ChartBoxes& boxes_;
    TrendGeometry g_;
    QImage image_;
    std::vector<int> labels_;
};
