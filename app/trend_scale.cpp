/*
 * Scales a plot box designed at one size to the window's size and fits a span of values into its
 * height, all in integer arithmetic. FitScale chooses a factor and whether values are divided or
 * multiplied by it. CentreOn and KeepWithin then set Base. ValueToY, ValuePixels and PixelValues
 * convert between values and rows with that scale, and GridStep and GridFloor place the grid
 * lines.
 */
#include "app/trend_scale.h"

#include <algorithm>

namespace {
constexpr int kMostMultiplier = 10;
}  // namespace

TrendGeometry ScaleGeometry(const TrendGeometry& Design, int M, int D, int MostColumns) {
    // The product is taken in long long so that v * M cannot overflow int before the division; the
    // result truncates, e.g. 301 * 3 / 2 gives 451.
    const auto scale = [&](int v) { return static_cast<int>(static_cast<long long>(v) * M / D); };
    TrendGeometry g{scale(Design.TrendCanvasHeight), scale(Design.TrendCanvasWidth), scale(Design.TrendTop),
                    scale(Design.TrendLeft),         scale(Design.TrendBottom),      scale(Design.TrendRight)};
    // Left 40, right 700 and MostColumns 600 give right 640.
    g.TrendRight = std::min(g.TrendRight, g.TrendLeft + MostColumns);
    return g;
}

TrendScale FitScale(int Span, int Height, bool Finest) {
    TrendScale s;
    Height = std::max(Height, 1);
    Span = std::max(Span, 1);
    // Span 1000 in height 300: Finest starts at 1300 / 301 = 4, keeps it since 1000 / 3 = 333 >
    // 300, and gets 250 rows; the plain ratio 1000 / 300 = 3 gives 333 rows, past the height.
    if (Span >= Height) {
        s.Divide = true;
        // The smallest k with Span div k <= Height.
        s.Factor = Finest ? (Span + Height) / (Height + 1) : Span / Height;
        while (Finest && s.Factor > 1 && Span / (s.Factor - 1) <= Height) --s.Factor;
        while (Finest && Span / s.Factor > Height) ++s.Factor;
    } else {
        s.Divide = false;
        // Span 20 in height 300: the plain ratio is 15, Finest caps it at 10.
        s.Factor = Finest ? std::min(kMostMultiplier, Height / Span) : Height / Span;
    }
    s.Factor = std::max(s.Factor, 1);
    return s;
}

// Multiplying by 2 with Bottom 300 puts Base at Mid - 75, so ValueToY(Mid) is 150.
void CentreOn(TrendScale& Scale, int Mid, int Bottom) { Scale.Base = Mid - PixelValues(Scale, Bottom / 2); }

void KeepWithin(TrendScale& Scale, int Span, int Lowest, int Highest) {
    // The cap at Highest - Span is applied before the floor at Lowest, so when Span exceeds
    // Highest - Lowest, Lowest wins.
    Scale.Base = std::max(Lowest, std::min(Scale.Base, Highest - Span));
}

int ValuePixels(const TrendScale& Scale, int Values) {
    return Scale.Divide ? Values / Scale.Factor : Values * Scale.Factor;
}

int PixelValues(const TrendScale& Scale, int Pixels) {
    return Scale.Divide ? Pixels * Scale.Factor : Pixels / Scale.Factor;
}

int ValueToY(const TrendScale& Scale, int Bottom, int Value) { return Bottom - ValuePixels(Scale, Value - Scale.Base); }

int GridStep(const TrendScale& Scale) {
    if (Scale.Divide) return 50 * Scale.Factor;
    if (Scale.Factor > 7) return 5;
    if (Scale.Factor > 3) return 10;
    if (Scale.Factor > 1) return 20;
    return 50;
}

int GridFloor(int Base, int Step) {
    // C++ % keeps the sign of Base, so Step is added back before the second %: Base -30 and Step
    // 50 give rest 20 and floor -50, not 0.
    const int rest = ((Base % Step) + Step) % Step;
    return Base - rest;
}
