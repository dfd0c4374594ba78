// The profile preview's lines: scales, colours, and chains that end, loop
// back or take no time.
#include "tools/ramp_soak/ramp_curve.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
constexpr int W = 560, H = 95;

// Pattern p: steps 0..Last with the given set points (tenths) and minutes.
void Pattern(RampProgram& P, RampKind Kind, int Pat, std::initializer_list<std::pair<int, int>> Steps, int Loops,
             int Link) {
    int s = 0;
    for (auto [point, minutes] : Steps) {
        P.SetPoint[StepIndex(Kind, Pat, s)] = point;
        P.StepTime[StepIndex(Kind, Pat, s)] = minutes;
        ++s;
    }
    P.StepMax[Pat] = s - 1;
    P.LoopCount[Pat] = Loops;
    P.LinkPattern[Pat] = Link;
}
}  // namespace

TEST(RampCurve, AChainEndingInEndIsScaledIntoTheBoxAndRunsOnInOlive) {
    RampProgram p;
    // 0 -> 100.0 in 100 min, hold 100 min; then pattern 1 twice: 50.0 for 65 min.
    Pattern(p, RampKind::Small, 0, {{1000, 100}, {1000, 100}}, 0, 1);
    Pattern(p, RampKind::Small, 1, {{500, 65}}, 1, 8);
    const auto lines = PlanProgCurve(p, RampKind::Small, W, H);
    // 330 minutes into 530 px: times 1; 50.0 into 90 px: divided by 6.
    const std::vector<CurveLine> expected{
        {0, 2, 100, 2, CurvePen::Green},    {100, 2, 200, 2, CurvePen::Green},
        {200, 2, 265, 85, CurvePen::Green}, {265, 85, 330, 85, CurvePen::Navy},
        {330, 85, W - 2, 85, CurvePen::Olive},
    };
    EXPECT_EQ(lines, expected);
}

TEST(RampCurve, AChainLinkingBackTurnsGreyFromItsSecondVisitAndStopsAtTheRightEdge) {
    for (RampKind kind : {RampKind::Small, RampKind::Large}) {
        RampProgram p;
        const int n = PatternsOf(kind);
        // 0 -> 1 -> 2 -> 1 -> 2 ...; every pattern once takes 60 minutes.
        Pattern(p, kind, 0, {{0, 60}}, 0, 1);
        Pattern(p, kind, 1, {{300, 30}, {300, 30}}, 0, 2);
        Pattern(p, kind, 2, {{-100, 60}}, 0, 1);
        p.LinkPattern[n - 1] = LinkEndOf(kind);
        const auto lines = PlanProgCurve(p, kind, W, H);
        ASSERT_FALSE(lines.empty());
        EXPECT_GE(lines.back().X2, W);
        EXPECT_LT(lines.size(), 100u);
        EXPECT_TRUE(
            std::none_of(lines.begin(), lines.end(), [](const CurveLine& l) { return l.Pen == CurvePen::Olive; }));
        // First pass green, the second visit of pattern 1 on grey.
        EXPECT_EQ(lines[0].Pen, CurvePen::Green);
        EXPECT_EQ(lines[3].Pen, CurvePen::Green);
        EXPECT_EQ(lines[4].Pen, CurvePen::Grey);
        EXPECT_EQ(lines.back().Pen, CurvePen::Grey);
    }
}

TEST(RampCurve, ALoopWhoseTimesAreZeroEndsAfterAsManyHopsAsTheBoxIsWide) {
    RampProgram p;
    // Pattern 0 takes time, then 1 and 2 link to each other taking none.
    Pattern(p, RampKind::Large, 0, {{100, 10}}, 0, 1);
    Pattern(p, RampKind::Large, 1, {{200, 0}}, 99, 2);
    Pattern(p, RampKind::Large, 2, {{300, 0}}, 99, 1);
    const auto lines = PlanProgCurve(p, RampKind::Large, 1000, H);
    EXPECT_EQ(lines.size(), 1u);
    // A pattern linking to itself.
    Pattern(p, RampKind::Large, 0, {{100, 10}, {150, 5}}, 3, 0);
    EXPECT_FALSE(PlanProgCurve(p, RampKind::Large, 1000, H).empty());
}

TEST(RampCurve, NoTimeDrawsNothingAndRepetitionsAreNavy) {
    RampProgram p;
    Pattern(p, RampKind::Small, 0, {{100, 0}, {200, 0}}, 5, 8);
    EXPECT_TRUE(PlanProgCurve(p, RampKind::Small, W, H).empty());
    // The start pattern is where the drawing starts.
    Pattern(p, RampKind::Small, 3, {{100, 10}, {-100, 10}}, 2, 8);
    p.StartPattern = 3;
    const auto lines = PlanProgCurve(p, RampKind::Small, W, H);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].Pen, CurvePen::Green);
    EXPECT_EQ(lines[2].Pen, CurvePen::Navy);
    EXPECT_EQ(lines[5].Pen, CurvePen::Navy);
    EXPECT_EQ(lines[6].Pen, CurvePen::Olive);
    // 60 minutes into 530 px: times 8; 20.0 into 90 px: divided by 3.
    EXPECT_EQ(lines[0].X2, 80);
    EXPECT_EQ(lines[0].Y1, 2);
    EXPECT_EQ(lines[1].Y2, 2 + 200 / 3);
}
