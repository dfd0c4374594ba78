#pragma once
// The process-value trend of the monitor: each running slot's value sampled
// once a second into a ring of its own, and what is drawn of the selected
// slot's ring. Values are in tenths.
#include <array>
#include <cstdint>
#include <limits>

#include "app/trend_scale.h"
#include "monitor/monitor_constants.h"

// A ring sample the controller did not give (its input showed no value):
// the trace has a gap there.
inline constexpr int TrendNoValue = std::numeric_limits<int>::min();

struct TrendState {
    // The plot box in the paint box's pixels; the monitor keeps its own.
    TrendGeometry Geometry;
    // Per slot.
    std::array<std::array<int, TrendRingSize>, SlotCount> TrendRing{};
    std::array<int, SlotCount> TrendPos{};      // next write index
    std::array<bool, SlotCount> TrendWrapped{};  // the ring has been filled once
    std::array<int, SlotCount> TrendTicks{};    // samples taken; 120-11999 once wrapped
    std::array<int, SlotCount> TrendMax{};
    std::array<int, SlotCount> TrendMin{};
    std::array<bool, SlotCount> TrendValued{};  // TrendMax and TrendMin hold a value
    // Drawing.
    bool TrendShown = false;  // the PV RECORD view is on
    bool TrendRedrawFlag = false;
    int TrendDrawnSlot = NoSlot;  // whose trace is on screen; NoSlot forces a full redraw
    int TrendStart = 0;           // ring index of the oldest sample on screen
    int TrendRange = 0;           // max - min at the last scaling
    TrendScale Scale;  // factor, divide or multiply, and the value at TrendBottom
    int TrendLastX = 0;        // the last point drawn
    int TrendLastY = 0;
    bool TrendLastGap = false;  // the last sample drawn was a gap
};
