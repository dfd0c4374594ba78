#pragma once
// The process-value trend's samples and what is drawn of them: each running
// slot's value once a second into its ring, the ring rescanned now and
// then, and the points, grid and marks of the selected slot's trace.
// Widget-free; the window draws what these return.
#include <string>
#include <vector>

#include "monitor/monitor_state.h"

// The slot's ring starts again; every ring and the drawing state.
void EmptyTrend(TrendState& T, int Slot);
void ResetTrend(TrendState& T);

enum class TrendDraw { None, Step, Full };

// One second's sample of every running slot (TrendNoValue where its input
// shows no value); what the selected slot's trace needs drawn now.
// AdvanceTrend follows once it is drawn.
TrendDraw SampleTrend(MonitorState& S);
void AdvanceTrend(MonitorState& S);

// The scale of the slot's trace (its start, range, scale and base) and its
// first point.
void ScaleTrend(TrendState& T, int Slot);

// The row of a value in tenths.
int TrendY(const TrendState& T, int Value);

struct TrendGridLine {
    int Y;
    std::string Label;
};
// The grid lines from the bottom up, each with its value.
std::vector<TrendGridLine> TrendGrid(const TrendState& T);

struct TrendPoint {
    int X, Y;
    bool Mark;          // every 60th sample: a dotted line at X
    std::string Label;  // the value beside a mark, when there is room
    bool Gap = false;   // no value: nothing is drawn to or from it
};
// The whole trace of the slot, oldest first.
std::vector<TrendPoint> TrendTrace(const TrendState& T, int Slot);

// The newest sample's point; Redraw when it has left the band (the trace is
// drawn whole, rescaled); Scroll when the plot moves one pixel left first.
struct TrendStep {
    bool Redraw = false;
    bool Scroll = false;
    TrendPoint Point{};
};
TrendStep TrendStepFor(const TrendState& T, int Slot);

// The value text beside a mark: one decimal.
std::string TrendMarkLabel(int Value);
