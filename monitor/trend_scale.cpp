/*
 * Derives the monitor's trend plot box by scaling a design box to the window height, the highest
 * row the trace may reach, and the tenths between grid lines.
 */
#include "monitor/trend_scale.h"

#include <algorithm>

#include "monitor/monitor_constants.h"

namespace {
// The plot box drawn for the design height.
constexpr TrendGeometry Design{250, 785, 0, 35, 225, 755};
constexpr int LimitMargin = 30;
constexpr int MultiplierGridCoarse = 50, MultiplierGridFine = 10, FineFromMultiplier = 5;
constexpr int LeastGridPixels = 20;
}  // namespace

TrendGeometry TrendGeometryFor(int Height) {
    // A negative height is taken as zero.
    return ScaleGeometry(Design, std::max(Height, 0), MonitorDesignHeight, TrendRingSize);
}

int TrendLimit(const TrendGeometry& G) { return std::max(G.TrendBottom - LimitMargin, 1); }

int TrendGridStep(const TrendScale& Scale) {
    if (!Scale.Divide) return Scale.Factor < FineFromMultiplier ? MultiplierGridCoarse : MultiplierGridFine;
    // With a factor of 3, the candidates 10, 20 and 50 come out 3, 6 and 16 pixels apart, so 100
    // (33 pixels) is taken.
    for (long long step = 10;; step *= 10) {
        for (int factor : {1, 2, 5}) {
            const long long candidate = step * factor;
            if (candidate / std::max(Scale.Factor, 1) >= LeastGridPixels) return static_cast<int>(candidate);
        }
    }
}
