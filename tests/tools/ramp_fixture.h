#pragma once
// Ramp/soak programs for the tests: one in every range, with a negative set
// point, for either kind.
#include "tools/ramp_soak/ramp_program.h"

inline RampProgram SampleProgram(RampKind Kind) {
    const int n = PatternsOf(Kind);
    RampProgram p;
    p.StartPattern = n - 1;
    p.StartStep = Kind == RampKind::Large ? 7 : 0;
    for (int i = 0; i < n; ++i) {
        p.StepMax[i] = (i * 3) % n;
        p.LoopCount[i] = (i * 13) % 100;
        p.LinkPattern[i] = i + 1;  // the last ends: "End"
    }
    for (int k = 0; k < n * n; ++k) {
        p.SetPoint[k] = (k * 37) % 4000 - 300;
        p.StepTime[k] = (k * 11) % 901;
    }
    p.SetPoint[3] = -255;
    return p;
}
