#include "monitor/trend_scale.h"

#include <algorithm>

#include "monitor/monitor_constants.h"

namespace {
// The plot box drawn for the design height.
constexpr int DesignCanvasHeight = 250, DesignCanvasWidth = 785, DesignBottom = 225, DesignLeft = 35,
              DesignRight = 755;
constexpr int LimitMargin = 30;
constexpr int MostMultiplier = 10;
constexpr int MultiplierGridCoarse = 50, MultiplierGridFine = 10, FineFromMultiplier = 5;
constexpr int LeastGridPixels = 20;

int AtHeight(int Design, int Height) {
    return static_cast<int>(static_cast<long long>(Design) * Height / MonitorDesignHeight);
}
}  // namespace

TrendGeometry TrendGeometryFor(int Height) {
    TrendGeometry g;
    Height = std::max(Height, 0);
    g.TrendCanvasHeight = AtHeight(DesignCanvasHeight, Height);
    g.TrendCanvasWidth = AtHeight(DesignCanvasWidth, Height);
    g.TrendTop = 0;
    g.TrendBottom = AtHeight(DesignBottom, Height);
    g.TrendLeft = AtHeight(DesignLeft, Height);
    g.TrendRight = std::min(AtHeight(DesignRight, Height), g.TrendLeft + TrendRingSize);
    g.TrendWidth = g.TrendRight - g.TrendLeft;
    return g;
}

int TrendLimit(const TrendGeometry& G) { return std::max(G.TrendBottom - LimitMargin, 1); }

TrendFit FitTrendScale(int Range, int Limit) {
    Range = std::max(Range, 0);
    Limit = std::max(Limit, 1);
    TrendFit fit;
    if (Range < Limit) {
        fit.Divide = false;
        fit.Scale = 1;
        for (int m = MostMultiplier; m > 1; --m) {
            if (static_cast<long long>(Range) * m <= Limit) {
                fit.Scale = m;
                break;
            }
        }
        return fit;
    }
    // The smallest k with Range / k <= Limit, found at once.
    fit.Divide = true;
    fit.Scale = Range / (Limit + 1) + 1;
    return fit;
}

int TrendPixels(int Values, int Scale, bool Divide) {
    Scale = std::max(Scale, 1);
    return Divide ? Values / Scale : Values * Scale;
}

int TrendValues(int Pixels, int Scale, bool Divide) {
    Scale = std::max(Scale, 1);
    return Divide ? Pixels * Scale : Pixels / Scale;
}

int TrendBaseFor(int Min, int Range, int Bottom, int Scale, bool Divide) {
    return Min + Range / 2 - TrendValues(Bottom / 2, Scale, Divide);
}

int TrendGridStep(int Scale, bool Divide) {
    if (!Divide) return Scale < FineFromMultiplier ? MultiplierGridCoarse : MultiplierGridFine;
    for (long long step = 10;; step *= 10) {
        for (int factor : {1, 2, 5}) {
            const long long candidate = step * factor;
            if (candidate / std::max(Scale, 1) >= LeastGridPixels) return static_cast<int>(candidate);
        }
    }
}

int TrendGridFloor(int Base, int Step) {
    Step = std::max(Step, 1);
    const int rest = ((Base % Step) + Step) % Step;
    return Base - rest;
}
