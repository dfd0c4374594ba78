#pragma once
// The profile preview of a program: the set point over time, from the start
// pattern along the links, as lines in a box of Width x Height pixels
// (y grows downwards). Widget-free: the window paints the lines.
#include <vector>

#include "tools/ramp_soak/ramp_program.h"

// Green: a pattern's first run; navy: its repetitions; grey: the chain from
// its second visit of the pattern it loops back to; olive: from the end of
// the chain to the right edge.
enum class CurvePen { Green, Navy, Grey, Olive };

struct CurveLine {
    int X1, Y1, X2, Y2;
    CurvePen Pen;
    bool operator==(const CurveLine&) const = default;
};

// The lines to draw over the framed white box; none when the patterns met
// from the start take no time.
std::vector<CurveLine> PlanProgCurve(const RampProgram& Program, RampKind Kind, int Width, int Height);
