#pragma once
// The program grid and its edit page, free of widgets. The grid has a fixed
// column 0 (row captions) and a fixed row 0 (pattern captions); column
// p + 1 is pattern p. Rows: 1 the step count, 2s + 2 and 2s + 3 the set
// point and time of step s, then the loop count and the link.
#include <optional>
#include <string>

#include "tools/ramp_soak/ramp_program.h"

enum class RampRow { None, StepCount, SetPoint, Time, LoopCount, Link };

int GridColumns(RampKind Kind);
int GridRows(RampKind Kind);
RampRow RowKindOf(RampKind Kind, int Row);
// Caption of a row in column 0, and of a pattern's column in row 0.
std::string RowCaption(RampKind Kind, int Row);
std::string ColumnCaption(int Column);

// What a cell shows of the program.
std::string ProgramCellText(const RampProgram& Program, RampKind Kind, int Column, int Row);

// The editor of a kind of row, its caption panel's text and what takes the
// focus.
enum class RampEditor { MaxStep, SPEdit, Time, StepLink };
enum class RampFocus { MaxStep, SPEdit, POKBt, StepLink };
struct RampEditorChoice {
    RampEditor Editor;
    const char* Caption;
    RampFocus Focus;
};
std::optional<RampEditorChoice> EditorFor(RampRow Row);

// The edit page's values: the item indices of its lists, the value text and
// the minute.
struct RampEditValues {
    int MaxStep = -1;
    std::string Text;
    int Link = -1;
    int Hour = -1;
    int Minute = 0;
};

// The edit page loaded from a cell.
RampEditValues LoadEditValues(const RampProgram& Program, RampKind Kind, int Column, int Row);

struct RampEditResult {
    // The cell's new text; nothing when the cell stays.
    std::optional<std::string> Cell;
    // The value text put back when the entry was not taken.
    std::optional<std::string> Text;
    // Why it was not taken, for the user; empty when nothing is to be said.
    std::string Refusal;
};

// Stores the edit page's value into the cell (Column, Row) of the program:
// a step count, link or time as chosen; a loop count above 99 as 99, one
// below 0 or not a number keeps the old; a set point that is not a number
// is refused, one outside -1000.0 .. 3276.7 refused with the range.
RampEditResult ApplyRampEdit(RampProgram& Program, RampKind Kind, int Column, int Row, const RampEditValues& Values);
