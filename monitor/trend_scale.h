#pragma once
// The monitor's own side of the process-value trend: its plot box for a
// window height, the highest the trace may reach, and its grid step. The
// scale search, centring and rows are the ones the recorder's chart uses
// (app/trend_scale.h). Values are in tenths; y grows downwards. Widget-free.
#include "app/trend_scale.h"

// The plot box of a window of that height (the layout's design height is
// 658), narrowed to at most a ring's worth of sample columns.
TrendGeometry TrendGeometryFor(int Height);

// The highest the trace may reach: 30 pixels under the bottom line's
// height, but always at least one pixel.
int TrendLimit(const TrendGeometry& G);

// Tenths between grid lines, whole units so that the labels are exact.
// Multiplying: 50 under 5, else 10. Dividing: the first of 10, 20, 50, 100,
// 200, 500, ... that puts the lines at least 20 pixels apart, so that their
// labels never run into each other.
int TrendGridStep(const TrendScale& Scale);
