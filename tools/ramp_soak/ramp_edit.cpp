/*
 * Maps the edit grid's cells to a ramp/soak program and back. Row numbers are sorted into row
 * kinds, and each kind has its own caption, cell text and editor. Edits from the page are checked
 * and stored into the program. Column c stands for pattern c − 1, and rows 2 to 2n + 1 alternate
 * set point and time, so both rows of step s share StepOfRow. ApplyRampEdit returns what the
 * window should put back into the cell and the value text, and what to tell the user.
 */
#include "tools/ramp_soak/ramp_edit.h"

#include <algorithm>

#include "app/message_strings.h"
#include "app/number_text.h"

namespace {
// The step of a set point or time row.
int StepOfRow(int Row) { return (Row - 2) / 2; }
}  // namespace

// Column 0 holds the row captions, then one column per pattern: 9 columns for 8 patterns, 17 for
// 16.
int GridColumns(RampKind Kind) { return PatternsOf(Kind) + 1; }

// Row 0 for captions, the step count, a set point row and a time row per step, the loop count and
// the link: 2 × 8 + 4 = 20 rows for 8 patterns.
int GridRows(RampKind Kind) { return 2 * PatternsOf(Kind) + 4; }

// For 8 patterns: row 1 is the step count, rows 2 to 17 the steps (row 5 is the time of step 1),
// row 18 the loop count and row 19 the link; row 0 and any row past the last are None.
RampRow RowKindOf(RampKind Kind, int Row) {
    const int n = PatternsOf(Kind);
    if (Row == 1) return RampRow::StepCount;
    if (Row >= 2 && Row <= 2 * n + 1) return Row % 2 == 0 ? RampRow::SetPoint : RampRow::Time;
    if (Row == 2 * n + 2) return RampRow::LoopCount;
    if (Row == 2 * n + 3) return RampRow::Link;
    return RampRow::None;
}

std::string RowCaption(RampKind Kind, int Row) {
    switch (RowKindOf(Kind, Row)) {
    case RampRow::StepCount: return MsgStepMax;
    case RampRow::SetPoint: return MsgSv + std::to_string(StepOfRow(Row));
    case RampRow::Time: return MsgTime + std::to_string(StepOfRow(Row));
    case RampRow::LoopCount: return MsgLoopCount;
    case RampRow::Link: return MsgLinkPattern;
    case RampRow::None: break;
    }
    return {};
}

// Column 1 is captioned with pattern 0; column 0 gets no caption.
std::string ColumnCaption(int Column) { return Column >= 1 ? MsgPattern + std::to_string(Column - 1) : ""; }

// A column that is no pattern, or a row of kind None, shows empty text.
std::string ProgramCellText(const RampProgram& Program, RampKind Kind, int Column, int Row) {
    const int p = Column - 1;
    if (p < 0 || p >= PatternsOf(Kind)) return {};
    switch (RowKindOf(Kind, Row)) {
    case RampRow::StepCount: return std::to_string(Program.StepMax[p]);
    case RampRow::SetPoint: return SetPointText(Program.SetPoint[StepIndex(Kind, p, StepOfRow(Row))]);
    case RampRow::Time: return StepTimeText(Program.StepTime[StepIndex(Kind, p, StepOfRow(Row))]);
    case RampRow::LoopCount: return std::to_string(Program.LoopCount[p]);
    case RampRow::Link: return LinkText(Kind, Program.LinkPattern[p]);
    case RampRow::None: break;
    }
    return {};
}

// The loop count shares the set point's text editor; a time row puts the focus on the OK button
// rather than on its hour list.
std::optional<RampEditorChoice> EditorFor(RampRow Row) {
    switch (Row) {
    case RampRow::StepCount: return RampEditorChoice{RampEditor::MaxStep, MsgStepCount, RampFocus::MaxStep};
    case RampRow::SetPoint: return RampEditorChoice{RampEditor::SPEdit, MsgSv, RampFocus::SPEdit};
    case RampRow::Time: return RampEditorChoice{RampEditor::Time, MsgHour, RampFocus::POKBt};
    case RampRow::LoopCount: return RampEditorChoice{RampEditor::SPEdit, MsgLoopCount, RampFocus::SPEdit};
    case RampRow::Link: return RampEditorChoice{RampEditor::StepLink, MsgLinkPattern, RampFocus::StepLink};
    case RampRow::None: break;
    }
    return std::nullopt;
}

RampEditValues LoadEditValues(const RampProgram& Program, RampKind Kind, int Column, int Row) {
    RampEditValues v;
    const int p = Column - 1;
    if (p < 0 || p >= PatternsOf(Kind)) return v;
    switch (RowKindOf(Kind, Row)) {
    case RampRow::StepCount: v.MaxStep = Program.StepMax[p]; break;
    case RampRow::SetPoint:
    case RampRow::LoopCount: v.Text = ProgramCellText(Program, Kind, Column, Row); break;
    case RampRow::Time: {
        const int32_t t = Program.StepTime[StepIndex(Kind, p, StepOfRow(Row))];
        // The stored minutes are split for the hour list and the minute box: 90 gives hour 1,
        // minute 30.
        v.Hour = t / 60;
        v.Minute = t % 60;
        break;
    }
    case RampRow::Link: v.Link = Program.LinkPattern[p]; break;
    case RampRow::None: break;
    }
    return v;
}

// Every branch first finds pattern p from the column; an empty result leaves the cell, the text
// box and the program as they were.
RampEditResult ApplyRampEdit(RampProgram& Program, RampKind Kind, int Column, int Row, const RampEditValues& Values) {
    const int p = Column - 1;
    const int n = PatternsOf(Kind);
    if (p < 0 || p >= n) return {};
    switch (RowKindOf(Kind, Row)) {
    case RampRow::StepCount:
        // The step count is the index of the last step, so it lies in 0 .. n − 1; -1, the index of
        // a list with nothing chosen, stores nothing.
        if (Values.MaxStep < 0 || Values.MaxStep >= n) return {};
        Program.StepMax[p] = Values.MaxStep;
        return {std::to_string(Values.MaxStep), {}, {}};
    case RampRow::LoopCount: {
        const std::optional<int64_t> loops = ScaledDecimal(Values.Text, 0);
        const std::string kept = std::to_string(Program.LoopCount[p]);
        // The old count goes back into both the cell and the text box.
        if (!loops || *loops < 0) return {kept, kept, {}};
        // A count above the limit is cut, so 500 is stored as RampMostLoops.
        Program.LoopCount[p] = static_cast<int32_t>(std::min<int64_t>(*loops, RampMostLoops));
        return {std::to_string(Program.LoopCount[p]), {}, {}};
    }
    case RampRow::Link:
        if (Values.Link < 0 || Values.Link >= LinkItemCount(Kind)) return {};
        Program.LinkPattern[p] = Values.Link;
        return {LinkItemText(Kind, Values.Link), {}, {}};
    case RampRow::SetPoint: {
        int32_t& point = Program.SetPoint[StepIndex(Kind, p, StepOfRow(Row))];
        const std::optional<int64_t> tenths = ScaledDecimal(Values.Text, 1);
        // When the text is not a number, the cell stays and the text box gets the stored set point
        // back, with no message.
        if (!tenths) return {{}, SetPointText(point), {}};
        // Below -1000.0, or more than a signed register holds.
        if (*tenths < RampLowestSetPoint || *tenths > RampHighestSetPoint)
            return {{}, SetPointText(point), ValueRangeMessage(RampLowestSetPoint, RampHighestSetPoint, 1)};
        point = static_cast<int32_t>(*tenths);
        return {SetPointText(point), {}, {}};
    }
    case RampRow::Time: {
        if (Values.Hour < 0 || Values.Hour > RampLastHour || Values.Minute < 0 || Values.Minute >= 60) return {};
        // The total in minutes, cut at RampMostMinutes; 1 hour and 30 minutes give 90.
        const int32_t minutes = std::min(Values.Hour * 60 + Values.Minute, RampMostMinutes);
        Program.StepTime[StepIndex(Kind, p, StepOfRow(Row))] = minutes;
        return {StepTimeText(minutes), {}, {}};
    }
    case RampRow::None: break;
    }
    return {};
}
