#include "tools/ramp_soak/ramp_curve.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

namespace {
// The box's room left for values, and for time.
constexpr int ValueMargin = 5;
constexpr int TimeMargin = 30;
constexpr int TopGap = 2;
constexpr int EndGap = 2;

// Values to pixels. Times run far past the box before the drawing stops:
// 64 bits.
struct Scale {
    int64_t Factor;
    bool Divide;
    int64_t Pixels(int64_t Value) const { return Divide ? Value / Factor : Value * Factor; }
};

// Span into Room pixels: divided by the ceiling of their ratio, or
// multiplied by its floor.
Scale Fit(int64_t Span, int Room) {
    const int64_t room = std::max(Room, 1);
    if (room < Span) return {(Span + room - 1) / room, true};
    return {room / std::max<int64_t>(Span, 1), false};
}

// The program with every index it is read by made safe.
struct Walk {
    const RampProgram& P;
    RampKind Kind;
    int Last(int Pattern) const { return std::clamp<int32_t>(P.StepMax[Pattern], 0, PatternsOf(Kind) - 1); }
    int Runs(int Pattern) const { return std::max<int32_t>(P.LoopCount[Pattern], 0) + 1; }
    int32_t Point(int Pattern, int Step) const { return P.SetPoint[StepIndex(Kind, Pattern, Step)]; }
    int32_t Time(int Pattern, int Step) const { return P.StepTime[StepIndex(Kind, Pattern, Step)]; }
};
}  // namespace

std::vector<CurveLine> PlanProgCurve(const RampProgram& Program, RampKind Kind, int Width, int Height) {
    const Walk w{Program, Kind};
    int p = Program.StartPattern;
    if (LinkEndsChain(Kind, p)) return {};

    // The extent: every pattern from the start until the chain ends or comes
    // back to one already met, the loop target.
    std::bitset<RampPatternsLarge> met;
    int64_t total = 0;
    int32_t most = w.Point(p, 0), least = most;
    while (!LinkEndsChain(Kind, p) && !met[p]) {
        met.set(p);
        int64_t sum = 0;
        for (int s = 0; s <= w.Last(p); ++s) {
            sum += w.Time(p, s);
            most = std::max(most, w.Point(p, s));
            least = std::min(least, w.Point(p, s));
        }
        total += sum * w.Runs(p);
        p = Program.LinkPattern[p];
    }
    const int loopTarget = p;
    if (total == 0) return {};
    const Scale value = Fit(std::max(most - least, 1), Height - ValueMargin);
    const Scale time = Fit(total, Width - TimeMargin);
    const auto x = [&](int64_t t) { return static_cast<int>(std::min<int64_t>(time.Pixels(t), INT32_MAX)); };
    const auto y = [&](int32_t v) { return static_cast<int>(value.Pixels(most - v)) + TopGap; };

    std::vector<CurveLine> lines;
    CurvePen pen = CurvePen::Green;
    p = Program.StartPattern;
    int lastX = 0, lastY = y(w.Point(p, 0));
    int64_t t = 0;
    bool seen = p == loopTarget, grey = false;
    for (int hops = 0; hops < Width && lastX < Width && !LinkEndsChain(Kind, p);) {
        ++hops;
        for (int run = 0; run < w.Runs(p); ++run) {
            for (int s = 0; s <= w.Last(p); ++s) {
                if (w.Time(p, s) == 0) continue;
                t += w.Time(p, s);
                const int nx = x(t), ny = y(w.Point(p, s));
                lines.push_back({lastX, lastY, nx, ny, pen});
                lastX = nx;
                lastY = ny;
            }
            // Repetitions of a pattern are drawn in navy.
            if (!grey) pen = CurvePen::Navy;
        }
        p = Program.LinkPattern[p];
        if (p == loopTarget) {
            if (seen) {
                grey = true;
                pen = CurvePen::Grey;
            }
            seen = true;
        }
        if (!grey) pen = CurvePen::Green;
    }
    if (LinkEndsChain(Kind, p)) lines.push_back({lastX, lastY, Width - EndGap, lastY, CurvePen::Olive});
    return lines;
}
