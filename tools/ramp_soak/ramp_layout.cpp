#include "tools/ramp_soak/ramp_layout.h"

#include <algorithm>

namespace {
// The grid stands right of the buttons; preview, bar and label below it.
// The buttons' column is wider than the design's, for the longest link of
// the edit page in our font: the window by as much.
constexpr int ColumnExtra = 16;
constexpr int GridLeft = 104 + ColumnExtra;
constexpr int GridTop = 8;
constexpr int CurveLeft = 25;
constexpr int LabelGap = 10;
constexpr int LabelWidth = 100;
constexpr int BarHeight = 20;
constexpr int SmallRise = 25;

struct Design {
    int ClientWidth, ClientHeight, GridWidth, GridHeight, CurveTop, CurveWidth, BarTop, BarWidth;
};
constexpr Design Small{625 + ColumnExtra, 545, 515, 422, 440, 560, 460, 456};
constexpr Design Large{1075 + ColumnExtra, 900, 961, 759, 770, 1000, 790, 895};

// The whole room: the grid fills it but for the buttons' column and the
// preview below, which the bar overlays during a transfer.
constexpr int RoomBelowGrid = 40;
constexpr int CurveMargin = 50;
constexpr int BarMargin = 155;
constexpr int CurveGap = 2;
constexpr int BarBelowCurveTop = 30;

Design FullRoom(int Width, int Height) {
    const int grid = Height - RampCurveHeight - RoomBelowGrid;
    const int curveTop = GridTop + grid + CurveGap;
    return {Width,    Height,           Width - GridLeft - GridTop, grid, curveTop, Width - CurveMargin,
            curveTop + BarBelowCurveTop, Width - BarMargin};
}

// The design grown by what the grid lacks, as far as the room allows.
Design Grown(Design D, RampSize Room, RampSize Grid) {
    const int wider = std::clamp(Grid.Width - D.GridWidth, 0, std::max(Room.Width - D.ClientWidth, 0));
    const int higher = std::clamp(Grid.Height - D.GridHeight, 0, std::max(Room.Height - D.ClientHeight, 0));
    D.ClientWidth += wider;
    D.GridWidth += wider;
    D.CurveWidth += wider;
    D.BarWidth += wider;
    D.ClientHeight += higher;
    D.GridHeight += higher;
    D.CurveTop += higher;
    D.BarTop += higher;
    return D;
}
}  // namespace

RampFormLayout LayoutFor(RampKind Kind, RampSize Room, RampSize Grid) {
    const bool large = Kind == RampKind::Large;
    const bool fits = Room.Width > Large.ClientWidth && Room.Height >= Large.ClientHeight;
    const Design d = !large ? Grown(Small, Room, Grid)
                     : fits ? Grown(Large, Room, Grid)
                            : FullRoom(Room.Width, Room.Height);
    RampFormLayout l;
    l.ClientWidth = d.ClientWidth;
    l.ClientHeight = d.ClientHeight;
    l.Grid = {GridLeft, GridTop, d.GridWidth, d.GridHeight};
    l.Curve = {CurveLeft, d.CurveTop, d.CurveWidth, RampCurveHeight};
    l.Bar = {CurveLeft, d.BarTop, d.BarWidth, BarHeight};
    l.Label = {CurveLeft + d.BarWidth + LabelGap, d.BarTop, LabelWidth, BarHeight};
    l.ButtonRise = large ? 0 : SmallRise;
    l.StartStepShown = large;
    return l;
}
