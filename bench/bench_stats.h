#pragma once
// Timing for the serial benchmarks: wall and CPU time of a run, medians of
// several rounds, and the table they print.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// CPU seconds this thread has used so far.
double ThreadCpuSeconds();
// CPU seconds the whole process has used so far.
double ProcessCpuSeconds();

// A thread of the far side: its CPU time is measured so that it can be
// left out of the side under test.
class FarSideThread {
public:
    explicit FarSideThread(std::function<void()> Body);
    // Its CPU seconds.
    double Join();

private:
    std::atomic<double> FCpu{0};
    std::thread FThread;
};

// What one measured run gives.
struct RunFigures {
    double Wall = 0;  // seconds
    double Cpu = 0;   // seconds of the side measured (the far side's threads left out)
};

double Median(std::vector<double> Values);
// The value below which the fraction Q of the values lie (nearest rank).
double Quantile(std::vector<double> Values, double Q);

// The clocks of one run, started when made.
class RunClock {
public:
    // Waits for the far side and gives the run's figures without its CPU time.
    RunFigures Stop(FarSideThread& FarSide) const;

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    double FCpu = ProcessCpuSeconds();
};

// Rounds of a reference and a candidate, run in turn so that drift of the
// machine hits both alike; ratios are taken round by round.
class Comparison {
public:
    Comparison(std::string Title, std::string Unit, double WorkPerRun);
    void Add(const RunFigures& Reference, const RunFigures& Candidate);
    // Rates are work per second; the ratio is candidate over reference.
    void Print(const std::string& ReferenceName, const std::string& CandidateName) const;

private:
    std::string FTitle, FUnit;
    double FWork;
    std::vector<RunFigures> FReference, FCandidate;
};
