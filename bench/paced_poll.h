#pragma once
// Polling on the paced line of the simulator: how a run is set up, what it
// gives, and the wire-time bound it is held against.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/line_format.h"
#include "sim/paced_line.h"
#include "sim/sim_bus.h"

struct PollSetup {
    std::string Name;      // as printed
    int32_t ProtocolCode;  // the PC line settings word, on COM1
    LineFormat Format;     // the controllers' own
    int Controllers;       // model B controllers at stations 1, 2, ...
    int Rounds;            // poll rounds measured in each run
};

// The exchanges of the rounds: every controller gets stages 2 to 7, 9 and
// 10 of each round (no program runs on the simulated controllers).
int Exchanges(const PollSetup& Setup);

// The pause the Parts put between RTU requests with two or more controllers
// running, as the bound counts it.
std::chrono::milliseconds MandatedGap(const PollSetup& Setup);

// The setup's controllers on the bus, its line paced, the bus serving.
void ServePaced(SimBus& Bus, const PollSetup& Setup);

// CPU seconds the process has used, the bus's thread left out.
double ProgramCpuSeconds(SimBus& Bus);

// What one run gives.
struct PollRun {
    int Exchanges = 0;
    double Seconds = 0;       // from a request to the one after the last exchange measured
    double BoundSeconds = 0;  // the wire time of those exchanges with the mandated gaps
    double CpuPerExchange = 0;  // seconds, the bus's thread left out
    std::vector<double> TurnaroundsMs;  // last byte of an answer to the first of the next request
};

// The figures of Count exchanges of the tally from First on; the tally
// must hold the request after them.
PollRun Figures(const std::vector<LineExchange>& Tally, size_t First, size_t Count,
                std::chrono::nanoseconds Character, std::chrono::milliseconds Gap);

// Runs of a reference and a candidate on one setup; ratios are taken run by
// run, turnarounds pooled over every run.
class PollComparison {
public:
    explicit PollComparison(PollSetup Setup) : FSetup(std::move(Setup)) {}
    void Add(const PollRun& Reference, const PollRun& Candidate);
    void Print(const std::string& ReferenceName, const std::string& CandidateName) const;

private:
    PollSetup FSetup;
    std::vector<PollRun> FReference, FCandidate;
};
