/*
 * Keeps a ring of process values for each slot and works out what to draw of the selected slot.
 * SampleTrend writes each running slot's sample at its position, widens its max and min, and now
 * and then rescans them. It also says whether the selected trace needs a step, a full draw or
 * nothing; AdvanceTrend then moves each running slot's position and tick count on. Before a full
 * draw, ScaleTrend fixes the start and scale from max and min, and TrendTrace lists every point
 * from there; TrendStepFor gives the newest point only, or asks for a redraw. Setting
 * TrendDrawnSlot to NoSlot forces a full redraw.
 */
#include "monitor/trend_sampler.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "monitor/scaled_value.h"
#include "monitor/trend_scale.h"

namespace {
// Once a ring has wrapped, its range is rescanned on every 120th tick.
constexpr int RescanEvery = 120;
// Ticks past 11999 start again at 120 instead of 12000. Both numbers are multiples of 60 and 120,
// so marks and rescans keep their rhythm and the counter stays small.
constexpr int TicksWrapFrom = 11999;
constexpr int MarkEvery = 60;
// A mark's value is written only where it has room to its left.
constexpr int LabelFromColumn = 40;
// Pixels the range may shrink by before the trace is drawn afresh.
constexpr int RescaleShrink = 50;
// The band the newest point must stay in.
constexpr int BandBottomMargin = 15, BandTop = 6;

int Pixels(const TrendState& T, int Values) { return ValuePixels(T.Scale, Values); }

// The number of columns between the plot's edges, held within 1..TrendRingSize. This keeps ring
// indices inside the ring and stops the modulo by it from ever being zero.
int Width(const TrendState& T) { return std::clamp(T.Geometry.TrendWidth(), 1, TrendRingSize); }

TrendPoint PointAt(const TrendState& T, int X, int Value, int Counter, int Column) {
    const bool gap = Value == TrendNoValue;
    TrendPoint p{X, gap ? 0 : TrendY(T, Value), Counter % MarkEvery == 0, {}, gap};
    if (p.Mark && !gap && Column > LabelFromColumn) p.Label = TrendMarkLabel(Value);
    return p;
}

// The slot's process value, or nothing while its input shows no value
// ("No connect", "Input error", ...).
std::optional<int> PvSample(const MonitorState& S, int Slot) {
    if (S.SensorStatus[Slot] != 0) return std::nullopt;
    return SignedWord(S.SlotPV[Slot]);
}

// Max and min only widen while samples arrive, so after a wrap the old extremes may have left the
// ring. This finds the extent of the samples still there, skipping gaps.
void Rescan(MonitorState& S, int Slot) {
    TrendState& T = S.Trend;
    const auto& ring = T.TrendRing[Slot];
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int i = 0; i < Width(T); ++i) {
        if (ring[i] == TrendNoValue) continue;
        lo = std::min(lo, ring[i]);
        hi = std::max(hi, ring[i]);
    }
    // lo > hi happens when every sample is a gap; the old range then stays.
    if (lo > hi || (hi == T.TrendMax[Slot] && lo == T.TrendMin[Slot])) return;
    T.TrendMax[Slot] = hi;
    T.TrendMin[Slot] = lo;
    // If the selected slot's range has shrunk by more than 50 pixels at the current scale, NoSlot
    // makes the next draw a full, rescaled one.
    if (Slot == S.SelectedSlot && Pixels(T, T.TrendRange - (hi - lo)) > RescaleShrink) T.TrendDrawnSlot = NoSlot;
}
}  // namespace

void EmptyTrend(TrendState& T, int Slot) {
    if (!IsSlot(Slot)) return;
    // Only the position and counters start again. Old ring values stay, but nothing reads past the
    // position until the ring fills once.
    T.TrendPos[Slot] = 0;
    T.TrendWrapped[Slot] = false;
    T.TrendTicks[Slot] = 0;
    T.TrendMax[Slot] = T.TrendMin[Slot] = 0;
    T.TrendValued[Slot] = false;
    if (T.TrendDrawnSlot == Slot) T.TrendDrawnSlot = NoSlot;
}

void ResetTrend(TrendState& T) {
    for (int slot = 0; slot < SlotCount; ++slot) EmptyTrend(T, slot);
    T.TrendShown = false;
    T.TrendRedrawFlag = false;
    T.TrendDrawnSlot = NoSlot;
}

TrendDraw SampleTrend(MonitorState& S) {
    TrendState& T = S.Trend;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (!S.SlotRunning[slot]) continue;
        const std::optional<int> value = PvSample(S, slot);
        // The ring wraps before it is written, so no sample lands past it.
        if (T.TrendPos[slot] >= Width(T)) {
            T.TrendPos[slot] = 0;
            T.TrendWrapped[slot] = true;
        }
        T.TrendRing[slot][T.TrendPos[slot]] = value.value_or(TrendNoValue);
        if (!value) {
            // A gap neither widens the range nor moves the scale.
        } else if ((T.TrendPos[slot] < 2 && !T.TrendWrapped[slot]) || !T.TrendValued[slot]) {
            // The first two samples of a fresh ring, or the first value after nothing but gaps,
            // set max and min afresh rather than widening from the zeros EmptyTrend left.
            T.TrendMax[slot] = T.TrendMin[slot] = *value;
            T.TrendValued[slot] = true;
        } else {
            T.TrendMax[slot] = std::max(T.TrendMax[slot], *value);
            T.TrendMin[slot] = std::min(T.TrendMin[slot], *value);
        }
        if (T.TrendWrapped[slot] && T.TrendTicks[slot] % RescanEvery == 0) Rescan(S, slot);
    }
    const int selected = S.SelectedSlot;
    if (!T.TrendShown || !SlotRuns(S, selected)) return TrendDraw::None;
    // Step when the selected slot's trace is already on screen; Full when another slot's trace or
    // none (NoSlot) is.
    return T.TrendDrawnSlot == selected ? TrendDraw::Step : TrendDraw::Full;
}

void AdvanceTrend(MonitorState& S) {
    TrendState& T = S.Trend;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (!S.SlotRunning[slot]) continue;
        ++T.TrendPos[slot];
        if (++T.TrendTicks[slot] > TicksWrapFrom) T.TrendTicks[slot] = RescanEvery;
    }
}

void ScaleTrend(TrendState& T, int Slot) {
    if (!IsSlot(Slot)) return;
    const TrendGeometry& g = T.Geometry;
    // The oldest sample on screen. Once wrapped it is the one after the newest, e.g. width 600 and
    // position 599 give 0. Before that it is index 1, or 0 while the position is 0.
    T.TrendStart = T.TrendWrapped[Slot] ? (T.TrendPos[Slot] + 1) % Width(T) : std::min(1, T.TrendPos[Slot]);
    T.TrendRange = T.TrendMax[Slot] - T.TrendMin[Slot];
    T.Scale = FitScale(T.TrendRange, TrendLimit(g), true);
    CentreOn(T.Scale, T.TrendMin[Slot] + T.TrendRange / 2, g.TrendBottom);
    const int first = T.TrendRing[Slot][T.TrendStart];
    T.TrendLastX = g.TrendLeft + 1;
    T.TrendLastGap = first == TrendNoValue;
    T.TrendLastY = T.TrendLastGap ? 0 : TrendY(T, first);
}

int TrendY(const TrendState& T, int Value) { return ValueToY(T.Scale, T.Geometry.TrendBottom, Value) + 1; }

std::vector<TrendGridLine> TrendGrid(const TrendState& T) {
    std::vector<TrendGridLine> lines;
    const int step = TrendGridStep(T.Scale);
    // Lines start one step above the grid floor under Base and climb until a row reaches the
    // image's top. Labels are exact because the step is whole units: 250 tenths gives "25.0".
    for (int value = GridFloor(T.Scale.Base, step) + step;; value += step) {
        const int y = TrendY(T, value);
        if (y <= 0) break;
        lines.push_back({y, std::to_string(value / 10) + ".0"});
    }
    return lines;
}

std::vector<TrendPoint> TrendTrace(const TrendState& T, int Slot) {
    std::vector<TrendPoint> points;
    if (!IsSlot(Slot)) return points;
    const int width = Width(T);
    const int n = T.TrendWrapped[Slot] ? width : std::max(T.TrendPos[Slot] - 1, 0);
    // Counters are dated back from the tick count so that full and step drawing put their marks on
    // the same samples.
    const int firstCounter = T.TrendTicks[Slot] - n;
    for (int c = 1; c <= n; ++c) {
        const int index = (T.TrendStart + c - 1) % width;
        points.push_back(PointAt(T, T.Geometry.TrendLeft + c, T.TrendRing[Slot][index], firstCounter + c, c));
    }
    return points;
}

TrendStep TrendStepFor(const TrendState& T, int Slot) {
    TrendStep step;
    if (!IsSlot(Slot)) return step;
    const TrendGeometry& g = T.Geometry;
    const int value = T.TrendRing[Slot][std::min(T.TrendPos[Slot], Width(T) - 1)];
    // A gap is placed at BandTop, so a gap alone never counts as leaving the top of the band.
    const int y = value == TrendNoValue ? BandTop : TrendY(T, value);
    // With the design box's bottom at 225, a row above 210 or below 6 forces a redraw.
    if (y > g.TrendBottom - BandBottomMargin || y < BandTop) {
        step.Redraw = true;
        return step;
    }
    step.Scroll = T.TrendWrapped[Slot];
    // Once wrapped, the plot scrolls and the point lands at the right edge. Before that, it stands
    // TrendTicks columns right of the value axis.
    const int x = step.Scroll ? g.TrendRight : T.TrendTicks[Slot] + g.TrendLeft;
    step.Point = PointAt(T, x, value, T.TrendTicks[Slot], x - g.TrendLeft);
    return step;
}

std::string TrendMarkLabel(int Value) {
    const int magnitude = std::abs(Value);
    // Sign and magnitude are written separately, so -5 gives "-0.5" and 123 gives "12.3".
    return (Value < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}
