#pragma once
// Where the ramp/soak window puts its grid, preview and progress bar for a
// kind of program, in a room of the screen. 8x8 takes 625 x 545; 16x16
// takes 1075 x 900, or the whole room when that does not fit. Both grow, as
// far as the room allows, when the grid needs more room for all its cells
// in the font shown than the design gives it. Widget-free.
#include "tools/ramp_soak/ramp_program.h"

struct RampBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const RampBox&) const = default;
};

struct RampFormLayout {
    int ClientWidth = 0, ClientHeight = 0;
    RampBox Grid, Curve, Bar, Label;
    // How far the buttons below the start combos move up from their places
    // (the 8x8 layout has no start step).
    int ButtonRise = 0;
    bool StartStepShown = false;
    bool operator==(const RampFormLayout&) const = default;
};

struct RampSize {
    int Width = 0, Height = 0;
};

// Room: the client area the screen leaves the window; Grid: what the grid
// needs to show every cell.
RampFormLayout LayoutFor(RampKind Kind, RampSize Room, RampSize Grid);
