#pragma once
// The plot of a process-value trend, shared by the monitor's trend and the
// recorder's chart, each with its own geometry: the plot box scaled with
// its window, the scale that fits a range of values into the box's height,
// and the value grid. Values are in tenths; y grows downwards. No widgets.
struct TrendGeometry {
    int TrendCanvasHeight = 0;  // the painted area
    int TrendCanvasWidth = 0;
    int TrendTop = 0;  // the plot box
    int TrendLeft = 0;
    int TrendBottom = 0;
    int TrendRight = 0;
    // Sample columns shown: one per pixel.
    int TrendWidth() const { return TrendRight - TrendLeft; }
    bool operator==(const TrendGeometry&) const = default;
};

// Each value of Design times M / D, in integer arithmetic; the plot box
// then narrowed, when needed, to at most MostColumns sample columns.
TrendGeometry ScaleGeometry(const TrendGeometry& Design, int M, int D, int MostColumns);

struct TrendScale {
    int Factor = 1;
    // true: a value's pixels are the value divided by Factor; false: times Factor.
    bool Divide = false;
    // The value at the bottom line.
    int Base = 0;
    bool operator==(const TrendScale&) const = default;
};

// The scale of a span of values in Height pixels. Finest: dividing by the
// smallest factor from 1 up, or multiplying by the largest from 10 down,
// that keeps the span within the height. Otherwise the plain ratio (span
// div height, or height div span), which may leave the span a little out.
TrendScale FitScale(int Span, int Height, bool Finest);

// Base set so that Mid lies at half of Bottom's height.
void CentreOn(TrendScale& Scale, int Mid, int Bottom);
// Base moved, as far as Span allows, so that the Span values from Base on
// lie within Lowest .. Highest.
void KeepWithin(TrendScale& Scale, int Span, int Lowest, int Highest);

// Pixels of a span of values, and the value span of Pixels.
int ValuePixels(const TrendScale& Scale, int Values);
int PixelValues(const TrendScale& Scale, int Pixels);
// The row of Value, Bottom being the row of Base.
int ValueToY(const TrendScale& Scale, int Bottom, int Value);

// Tenths between grid lines, apart enough to read their labels: dividing,
// 50 x the factor; multiplying 5 above 7, 10 above 3, 20 above 1, else 50.
int GridStep(const TrendScale& Scale);
// The grid line at or below Base, on a multiple of Step.
int GridFloor(int Base, int Step);
