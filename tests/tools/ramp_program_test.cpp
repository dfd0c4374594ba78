// The ramp/soak program: its texts, its ranges, the table file and the edit
// page, free of widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ramp_fixture.h"
#include "tools/file_trailer.h"
#include "tools/ramp_soak/ramp_edit.h"
#include "tools/ramp_soak/ramp_file.h"

// SetPointText keeps the sign even when the whole part is zero, so -5 gives "-0.5". StepTimeText
// splits minutes: 90 is 1 hour 30, "01:30". Link value n means End for the small kind (8), while
// the large kind has End at 16 and Stop at 17. The list texts from LinkItemText differ from the
// cell texts.
TEST(RampProgram, CellTextsKeepTheSignAndReadTimesAsHoursAndMinutes) {
    const struct {
        int32_t tenths;
        const char* text;
    } points[] = {{1234, "123.4"}, {-255, "-25.5"}, {-5, "-0.5"}, {-1, "-0.1"},
                  {0, "0.0"},      {7, "0.7"},       {-32768, "-3276.8"}};
    for (const auto& c : points) EXPECT_EQ(SetPointText(c.tenths), c.text);
    EXPECT_EQ(StepTimeText(90), "01:30");
    EXPECT_EQ(StepTimeText(900), "15:00");
    EXPECT_EQ(StepTimeText(0), "00:00");
    EXPECT_EQ(LinkText(RampKind::Small, 8), "End");
    EXPECT_EQ(LinkText(RampKind::Small, 3), "Pat. 3");
    EXPECT_EQ(LinkText(RampKind::Large, 16), "End");
    EXPECT_EQ(LinkText(RampKind::Large, 17), "Stop");
    EXPECT_EQ(LinkText(RampKind::Large, 8), "Pat. 8");
    EXPECT_EQ(LinkItemText(RampKind::Large, 17), "End&Stop");
    EXPECT_EQ(LinkItemText(RampKind::Small, 7), "Pattern 7");

    // Set points are signed and times are not: 0x8000 and above stay minutes.
    RampProgram p;
    // Two steps of two big-endian words each, set point first. 0xFF01 read as int16 is 65281 -
    // 65536 = -255, while the time 0x8000 stays 32768.
    const std::vector<uint8_t> words{0xFF, 0x01, 0x80, 0x00, 0x7F, 0xFF, 0xFF, 0xFF};
    TakeSteps(words, RampKind::Small, p);
    EXPECT_EQ(p.SetPoint[0], -255);
    EXPECT_EQ(p.StepTime[0], 0x8000);
    EXPECT_EQ(p.SetPoint[1], 32767);
    EXPECT_EQ(p.StepTime[1], 0xFFFF);
}

// Each case changes one value of an in-range sample. The limits the cases show: start pattern and
// step max below n, start step below 16 and checked only for the large kind, loop count up to 99.
// Links go up to n for small (8 is End) and up to 17 for large, and times up to 900. StepTime[9]
// with n = 8 is pattern 1 step 1.
TEST(RampProgram, ValuesOutsideTheirRangesAreNamed) {
    using Change = void (*)(RampProgram&);
    const struct {
        RampKind kind;
        Change change;
        const char* named;  // nullptr: in range
    } cases[] = {
        {RampKind::Small, [](RampProgram& p) { p.StartPattern = 8; }, "Start Pattern 8"},
        {RampKind::Large, [](RampProgram& p) { p.StartPattern = 15; }, nullptr},
        {RampKind::Large, [](RampProgram& p) { p.StartStep = 16; }, "Start Step 16"},
        {RampKind::Small, [](RampProgram& p) { p.StartStep = 16; }, nullptr},
        {RampKind::Small, [](RampProgram& p) { p.StepMax[2] = 8; }, "Pat. 2 Step Max. 8"},
        {RampKind::Large, [](RampProgram& p) { p.StepMax[15] = 15; }, nullptr},
        {RampKind::Small, [](RampProgram& p) { p.LoopCount[0] = 100; }, "Pat. 0 Loop Count 100"},
        {RampKind::Small, [](RampProgram& p) { p.LinkPattern[1] = 8; }, nullptr},
        {RampKind::Small, [](RampProgram& p) { p.LinkPattern[1] = 9; }, "Pat. 1 Link Pat. 9"},
        {RampKind::Large, [](RampProgram& p) { p.LinkPattern[1] = 17; }, nullptr},
        {RampKind::Large, [](RampProgram& p) { p.LinkPattern[1] = 18; }, "Pat. 1 Link Pat. 18"},
        {RampKind::Small, [](RampProgram& p) { p.LinkPattern[1] = 17; }, "Pat. 1 Link Pat. 17"},
        {RampKind::Small, [](RampProgram& p) { p.StepTime[9] = 901; }, "Pat. 1 Time 1 901"},
        {RampKind::Large, [](RampProgram& p) { p.StepTime[255] = 0x8000; }, "Pat. 15 Time 15 32768"},
        // Patterns and steps the small kind does not have are not looked at.
        {RampKind::Small, [](RampProgram& p) { p.LoopCount[8] = 500; }, nullptr},
    };
    for (const auto& c : cases) {
        // SampleProgram is in range for either kind, so the single change is the only value that
        // can be named.
        RampProgram p = SampleProgram(c.kind);
        c.change(p);
        // An optional string: nullopt when every checked value is in range, otherwise the first
        // bad value with its place.
        const auto named = FirstOutOfRange(p, c.kind);
        if (c.named)
            EXPECT_EQ(named, std::string(c.named));
        else
            EXPECT_EQ(named, std::nullopt);
    }
}

// Small file: step max at 0, loop counts at 8, links at 16, then steps from 24 at four bytes each
// (set point then time, high byte first), start pattern at 280 and four closing bytes, 285 in all.
// Large file: steps from 0 (1024 bytes), then step max at 1024, loop counts at 1040, links at
// 1056, start pattern at 1072 and start step at 1073, ending at 1078.
TEST(RampFile, BothSizesGoRoundWithTheirLayoutAndTrailer) {
    for (RampKind kind : {RampKind::Small, RampKind::Large}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const RampProgram p = SampleProgram(kind);
        const std::vector<uint8_t> file = BuildRampFile(p, kind);
        const bool large = kind == RampKind::Large;
        ASSERT_EQ(file.size(), large ? 1078u : 285u);
        EXPECT_TRUE(HasDataFileTrailer(file));
        EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0x3C, 0x96, 0x7E, 0x51}));
        // Step 0 of pattern 0 and the negative set point of step 3.
        const size_t steps = large ? 0 : 24;
        // SampleProgram sets SetPoint[3] to -255, so step 3's set point at offset 12 holds 0xFF,
        // 0x01.
        EXPECT_EQ(file[steps + 12], 0xFF);
        EXPECT_EQ(file[steps + 13], 0x01);
        // Step 0's time, high byte first, sits two bytes after its set point.
        EXPECT_EQ(file[steps + 2], p.StepTime[0] >> 8);
        EXPECT_EQ(file[large ? 1072 : 280], p.StartPattern);
        EXPECT_EQ(file[large ? 1024 + 5 : 5], p.StepMax[5]);
        EXPECT_EQ(file[large ? 1040 + 5 : 8 + 5], p.LoopCount[5]);
        EXPECT_EQ(file[large ? 1056 + 5 : 16 + 5], p.LinkPattern[5]);
        if (large) {
            EXPECT_EQ(file[1073], 7);
        }
        // Parsing must give back the same program, so building and parsing undo each other for
        // in-range programs.
        EXPECT_EQ(ParseRampFile(file, kind), p);
    }
}

// Byte offsets as laid out above. 280 is the small start pattern, 1073 the large start step, and
// byte 3 pattern 3's step max in the small file. 1040 is pattern 0's loop count, 16 pattern 0's
// small link, and large byte 2 the high byte of step 0's time, where 0x80 makes it at least
// 0x8000.
TEST(RampFile, RefusesTheOtherSizeABadTrailerAndValuesOutOfRange) {
    const std::vector<uint8_t> small = BuildRampFile(SampleProgram(RampKind::Small), RampKind::Small);
    const std::vector<uint8_t> large = BuildRampFile(SampleProgram(RampKind::Large), RampKind::Large);
    const auto changed = [](std::vector<uint8_t> Bytes, size_t At, uint8_t Value) {
        Bytes[At] = Value;
        return Bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        RampKind kind;
    } cases[] = {
        {"16x16 while 8x8", large, RampKind::Small},
        {"8x8 while 16x16", small, RampKind::Large},
        {"short", std::vector<uint8_t>(small.begin(), small.end() - 1), RampKind::Small},
        {"trailer", changed(small, 284, 0x50), RampKind::Small},
        {"start pattern", changed(small, 280, 8), RampKind::Small},
        {"start step", changed(large, 1073, 16), RampKind::Large},
        {"step count", changed(small, 3, 200), RampKind::Small},
        {"loop count", changed(large, 1040, 100), RampKind::Large},
        {"link", changed(small, 16, 9), RampKind::Small},
        {"time", changed(large, 2, 0x80), RampKind::Large},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRampFile(c.bytes, c.kind), std::nullopt) << c.what;
    // In a large file, 17 as pattern 0's link is Stop, which is in range, so the file is taken.
    EXPECT_NE(ParseRampFile(changed(large, 1056, 17), RampKind::Large), std::nullopt);
}

// Grid row 0 holds captions and row 1 the step max. SV k is at 2 + 2k and Time k at 3 + 2k, then
// come loop count and link: 20 rows with n = 8, and 36 with 16. Column c shows pattern c - 1. Rows
// outside these give None, an empty caption and no editor.
TEST(RampEdit, RowsCaptionsAndEditors) {
    EXPECT_EQ(GridRows(RampKind::Small), 20);
    EXPECT_EQ(GridRows(RampKind::Large), 36);
    EXPECT_EQ(GridColumns(RampKind::Large), 17);
    const struct {
        RampKind kind;
        int row;
        RampRow is;
        const char* caption;
    } rows[] = {
        {RampKind::Small, 1, RampRow::StepCount, "Step Max."}, {RampKind::Small, 2, RampRow::SetPoint, "SV 0"},
        {RampKind::Small, 17, RampRow::Time, "Time 7"},        {RampKind::Small, 18, RampRow::LoopCount, "Loop Count"},
        {RampKind::Small, 19, RampRow::Link, "Link Pat."},     {RampKind::Large, 33, RampRow::Time, "Time 15"},
        {RampKind::Large, 18, RampRow::SetPoint, "SV 8"},      {RampKind::Large, 35, RampRow::Link, "Link Pat."},
        {RampKind::Small, 0, RampRow::None, ""},               {RampKind::Small, 20, RampRow::None, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RowKindOf(r.kind, r.row), r.is) << r.row;
        EXPECT_EQ(RowCaption(r.kind, r.row), r.caption) << r.row;
    }
    EXPECT_EQ(ColumnCaption(16), "Pat. 15");
    EXPECT_EQ(std::string(EditorFor(RampRow::Time)->Caption), "Hour");
    EXPECT_EQ(EditorFor(RampRow::Time)->Focus, RampFocus::POKBt);
    EXPECT_EQ(EditorFor(RampRow::LoopCount)->Editor, RampEditor::SPEdit);
    EXPECT_EQ(std::string(EditorFor(RampRow::SetPoint)->Caption), "SV ");
    EXPECT_EQ(EditorFor(RampRow::None), std::nullopt);
}

namespace {
// Builders for RampEditValues that set one thing and leave the rest at the default: typed text, a
// list index through a pointer to the MaxStep or Link member, or an hour and minute.
RampEditValues Typed(const char* Text) {
    RampEditValues v;
    v.Text = Text;
    return v;
}
RampEditValues Chosen(int RampEditValues::*List, int Index) {
    RampEditValues v;
    v.*List = Index;
    return v;
}
RampEditValues Time(int Hour, int Minute) {
    RampEditValues v;
    v.Hour = Hour;
    v.Minute = Minute;
    return v;
}
}  // namespace

// Each case applies one edit to pattern 1 (grid column 2). Cell is the new cell text, or nullopt
// when nothing is stored; Text is what goes back into the value edit; Refusal is the range
// message. A set point out of range or not a number stores nothing and resets the edit to "0.0".
// "40.05" keeps one decimal, giving 400. Loop counts above 99 are stored as 99, and fractions are
// cut.
TEST(RampEdit, ApplyEditPageStoresChecksAndRefuses) {
    // Column 2 is pattern 1; 8x8 rows: 4 and 5 are step 1's set point and time.
    const struct {
        const char* what;
        RampKind kind;
        int row;
        RampEditValues values;
        const char* cell;  // nullptr: the cell stays
        const char* text;  // nullptr: the value edit is left as typed
        int32_t stored;    // what the entry holds afterwards
        bool range = false;  // the user is told the set point's range
    } cases[] = {
        {"set point", RampKind::Small, 4, Typed("-25.5"), "-25.5", nullptr, -255},
        {"small negative set point", RampKind::Small, 4, Typed("-0.5"), "-0.5", nullptr, -5},
        {"lowest set point", RampKind::Small, 4, Typed("-1000.0"), "-1000.0", nullptr, -10000},
        {"set point too low", RampKind::Small, 4, Typed("-1000.1"), nullptr, "0.0", 0, true},
        {"set point too high", RampKind::Small, 4, Typed("3276.8"), nullptr, "0.0", 0, true},
        {"set point far too high", RampKind::Small, 4, Typed("99999999999"), nullptr, "0.0", 0, true},
        {"highest set point", RampKind::Small, 4, Typed("3276.7"), "3276.7", nullptr, 32767},
        {"set point not a number", RampKind::Small, 4, Typed("12a"), nullptr, "0.0", 0},
        {"set point with an exponent", RampKind::Small, 4, Typed("1.5e3"), nullptr, "0.0", 0},
        {"set point with a letter last", RampKind::Small, 4, Typed("12.5x"), nullptr, "0.0", 0},
        {"set point with two points", RampKind::Small, 4, Typed("1.2.3"), nullptr, "0.0", 0},
        {"set point with more decimals", RampKind::Small, 4, Typed("40.05"), "40.0", nullptr, 400},
        {"loop count", RampKind::Small, 18, Typed("42"), "42", nullptr, 42},
        {"loop count too high", RampKind::Small, 18, Typed("150"), "99", nullptr, 99},
        {"loop count negative", RampKind::Small, 18, Typed("-3"), "5", "5", 5},
        {"loop count letters", RampKind::Small, 18, Typed("x7"), "5", "5", 5},
        {"loop count with a letter after the point", RampKind::Small, 18, Typed("12.x"), "5", "5", 5},
        {"loop count with a fraction", RampKind::Small, 18, Typed("12.5"), "12", nullptr, 12},
        {"step count", RampKind::Small, 1, Chosen(&RampEditValues::MaxStep, 7), "7", nullptr, 7},
        {"link end", RampKind::Small, 19, Chosen(&RampEditValues::Link, 8), "End", nullptr, 8},
        {"link end and stop", RampKind::Large, 35, Chosen(&RampEditValues::Link, 17), "End&Stop", nullptr, 17},
        {"link pattern", RampKind::Large, 35, Chosen(&RampEditValues::Link, 3), "Pattern 3", nullptr, 3},
        {"time", RampKind::Small, 5, Time(1, 30), "01:30", nullptr, 90},
        {"longest time", RampKind::Large, 5, Time(15, 0), "15:00", nullptr, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // LoopCount[1] starts at 5, so a refused loop count shows that old value kept, both in the
        // cell and back in the edit.
        RampProgram p;
        p.LoopCount[1] = 5;
        const int n = PatternsOf(c.kind);
        const RampEditResult result = ApplyRampEdit(p, c.kind, 2, c.row, c.values);
        EXPECT_EQ(result.Cell, c.cell ? std::optional<std::string>(c.cell) : std::nullopt);
        EXPECT_EQ(result.Text, c.text ? std::optional<std::string>(c.text) : std::nullopt);
        EXPECT_EQ(result.Refusal, c.range ? "The value must be from -1000.0 to 3276.7: it was not taken." : "");
        int32_t stored = 0;
        switch (RowKindOf(c.kind, c.row)) {
        // Entry n + 1 is pattern 1, step 1: the entry behind rows 4 and 5, which the cases use for
        // the set point and time.
        case RampRow::SetPoint: stored = p.SetPoint[n + 1]; break;
        case RampRow::Time: stored = p.StepTime[n + 1]; break;
        case RampRow::LoopCount: stored = p.LoopCount[1]; break;
        case RampRow::StepCount: stored = p.StepMax[1]; break;
        case RampRow::Link: stored = p.LinkPattern[1]; break;
        case RampRow::None: break;
        }
        EXPECT_EQ(stored, c.stored);
    }
    // The edit page loaded from a cell: the set point's text with its sign.
    RampProgram p;
    p.SetPoint[9] = -5;
    p.StepTime[9] = 615;
    // With n = 8, index 9 is pattern 1 step 1, the entry behind grid column 2, rows 4 and 5.
    EXPECT_EQ(LoadEditValues(p, RampKind::Small, 2, 4).Text, "-0.5");
    const RampEditValues time = LoadEditValues(p, RampKind::Small, 2, 5);
    // 615 minutes split as 615 / 60 = 10 hours and 615 % 60 = 15 minutes.
    EXPECT_EQ(time.Hour, 10);
    EXPECT_EQ(time.Minute, 15);
}
