#include <gtest/gtest.h>

#include "app/trend_scale.h"

namespace {
constexpr TrendGeometry Design{365, 795, 5, 35, 345, 755};

TEST(TrendScale, GeometryFollowsTheWindowAndKeepsToTheColumnsThereAre) {
    EXPECT_EQ(ScaleGeometry(Design, 600, 600, 1800), (TrendGeometry{365, 795, 5, 35, 345, 755}));
    EXPECT_EQ(ScaleGeometry(Design, 600, 600, 1800).TrendWidth(), 720);
    EXPECT_EQ(ScaleGeometry(Design, 900, 600, 1800), (TrendGeometry{547, 1192, 7, 52, 517, 1132}));
    // 1600 pixels high would give 1920 columns: the rings hold 1800.
    const TrendGeometry tall = ScaleGeometry(Design, 1600, 600, 1800);
    EXPECT_EQ(tall.TrendLeft, 93);
    EXPECT_EQ(tall.TrendWidth(), 1800);
}

TEST(TrendScale, TheFinestScaleThatHoldsTheSpanAndItsGrid) {
    struct Case {
        int Span;
        bool Finest;
        bool Divide;
        int Factor;
        int Grid;
    } cases[] = {
        {62, true, false, 5, 10},     // 62 x 5 = 310 <= 335, 62 x 6 > 335
        {702, true, true, 3, 150},    // 702 div 2 = 351 > 335, div 3 = 234
        {2, true, false, 10, 5},      // a constant value: at most ten times
        {335, true, true, 1, 50},
        {120, true, false, 2, 20},
        {100, true, false, 3, 20},
        {80, true, false, 4, 10},
        {400, false, true, 1, 50},    // Fix: the plain ratio
        {100, false, false, 3, 20},
        {3400, true, true, 11, 550},
    };
    for (const Case& c : cases) {
        const TrendScale s = FitScale(c.Span, 335, c.Finest);
        EXPECT_EQ(s.Divide, c.Divide) << c.Span;
        EXPECT_EQ(s.Factor, c.Factor) << c.Span;
        EXPECT_EQ(GridStep(s), c.Grid) << c.Span;
    }
}

TEST(TrendScale, CentredValuesAndTheirRows) {
    // Values 200-260 in a box whose bottom is row 345: multiplied by 5.
    TrendScale s = FitScale(62, 335, true);
    CentreOn(s, 230, 345);
    EXPECT_EQ(s.Base, 230 - 172 / 5);
    EXPECT_EQ(ValueToY(s, 345, s.Base), 345);
    EXPECT_EQ(ValueToY(s, 345, 230), 345 - 5 * 34);

    TrendScale d = FitScale(702, 335, true);
    CentreOn(d, 350, 345);
    EXPECT_EQ(d.Base, 350 - 172 * 3);
    EXPECT_EQ(ValueToY(d, 345, 350), 345 - 516 / 3);

    EXPECT_EQ(GridFloor(-166, 150), -300);
    EXPECT_EQ(GridFloor(300, 150), 300);
    EXPECT_EQ(GridFloor(301, 150), 300);
}

// A span is moved inside the values there are, as far as it fits there.
TEST(TrendScale, ASpanKeptWithinTheValuesThereAre) {
    const struct {
        int Base, Span, Kept;
    } cases[] = {
        {100, 50, 100},         // inside: where it was
        {32750, 34, 32733},     // past the top: down to end there
        {-32780, 34, -32768},   // below the bottom: up to start there
        {-33712, 67424, -32768},  // wider than all: from the bottom
    };
    for (const auto& c : cases) {
        TrendScale s{1, false, c.Base};
        KeepWithin(s, c.Span, -32768, 32767);
        EXPECT_EQ(s.Base, c.Kept) << c.Base;
    }
}
}  // namespace
