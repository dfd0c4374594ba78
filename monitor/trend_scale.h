#pragma once
// The plot of the monitor's process-value trend: the plot box for a window
// height, the scale that fits a range of values into it, the value at its
// bottom line, and the grid. Values are in tenths; y grows downwards.
// Widget-free.
#include "monitor/trend_state.h"

// The plot box of a window of that height (the layout's design height is
// 658), narrowed to at most a ring's worth of sample columns.
TrendGeometry TrendGeometryFor(int Height);

// The highest the trace may reach: 30 pixels under the bottom line's
// height, but always at least one pixel.
int TrendLimit(const TrendGeometry& G);

struct TrendFit {
    int Scale = 1;
    bool Divide = false;  // pixels = value / Scale; else value x Scale
    bool operator==(const TrendFit&) const = default;
};

// The finest scale that keeps Range within Limit pixels: the largest
// multiplier of 10 down to 1, or, for a range of Limit or more, the
// smallest divisor.
TrendFit FitTrendScale(int Range, int Limit);

// Pixels of a span of values, and the values of a span of pixels.
int TrendPixels(int Values, int Scale, bool Divide);
int TrendValues(int Pixels, int Scale, bool Divide);

// The value at the bottom line that puts the middle of Min..Min+Range at
// half the bottom line's height; halves rounded toward zero.
int TrendBaseFor(int Min, int Range, int Bottom, int Scale, bool Divide);

// Tenths between grid lines. Multiplying: 50 under 5, else 10. Dividing:
// the first of 10, 20, 50, 100, 200, 500, ... that puts the lines at least
// 20 pixels apart, so that their labels never run into each other.
int TrendGridStep(int Scale, bool Divide);

// The grid line at or below Base, on a multiple of Step.
int TrendGridFloor(int Base, int Step);
