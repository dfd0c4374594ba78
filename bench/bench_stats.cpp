/*
 * Times benchmark runs with the POSIX CPU clocks and the steady clock, then reduces rounds to
 * medians and ratios. A RunClock takes the process CPU time and the wall start when it is made.
 * Stop joins the FarSideThread first, so that thread's CPU figure is final before it is subtracted
 * from the process CPU used since the start. Comparison keeps reference and candidate figures in
 * pairs, one pair per round, and prints times per unit of work, rates and round-by-round ratios.
 */
#include "bench/bench_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
double Seconds(clockid_t Clock) {
    timespec ts{};
    clock_gettime(Clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

double ThreadCpuSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

double ProcessCpuSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }

FarSideThread::FarSideThread(std::function<void()> Body)
    : FThread([this, Body = std::move(Body)] {
          const double cpu = ThreadCpuSeconds();
          Body();
          // Measured on the thread's own clock, so only this thread's CPU time is counted.
          FCpu = ThreadCpuSeconds() - cpu;
      }) {}

double FarSideThread::Join() {
    // Joining first makes sure the thread has written FCpu before it is read.
    FThread.join();
    return FCpu;
}

RunFigures RunClock::Stop(FarSideThread& FarSide) const {
    const double farSideCpu = FarSide.Join();
    RunFigures f;
    // Process CPU time counts every thread, the far side's included, so the far side's share is
    // taken off.
    f.Cpu = ProcessCpuSeconds() - FCpu - farSideCpu;
    f.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    return f;
}

double Median(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    const size_t mid = Values.size() / 2;
    // An even count averages the two middle values: {1, 2, 3, 4} gives 2.5.
    return Values.size() % 2 ? Values[mid] : (Values[mid - 1] + Values[mid]) / 2;
}

double Quantile(std::vector<double> Values, double Q) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    // With 10 values and Q 0.9 the rank is 9, giving Values[8]. The clamp sends Q 0 to the
    // smallest value and Q above 1 to the largest.
    const auto rank = static_cast<size_t>(std::ceil(Q * static_cast<double>(Values.size())));
    return Values[std::clamp<size_t>(rank, 1, Values.size()) - 1];
}

Comparison::Comparison(std::string Title, std::string Unit, double WorkPerRun)
    : FTitle(std::move(Title)), FUnit(std::move(Unit)), FWork(WorkPerRun) {}

void Comparison::Add(const RunFigures& Reference, const RunFigures& Candidate) {
    FReference.push_back(Reference);
    FCandidate.push_back(Candidate);
}

void Comparison::Print(const std::string& ReferenceName, const std::string& CandidateName) const {
    std::vector<double> refWall, candWall, refCpu, candCpu, timeRatio, cpuRatio;
    for (size_t i = 0; i < FReference.size(); ++i) {
        const RunFigures& r = FReference[i];
        const RunFigures& c = FCandidate[i];
        // Microseconds per unit of work: 0.5 s over FWork 1000 is 500 us.
        refWall.push_back(r.Wall / FWork * 1e6);
        candWall.push_back(c.Wall / FWork * 1e6);
        refCpu.push_back(r.Cpu / FWork * 1e6);
        candCpu.push_back(c.Cpu / FWork * 1e6);
        // Each round's ratio compares two runs made back to back, so drift between rounds cancels
        // out.
        timeRatio.push_back(c.Wall / r.Wall);
        cpuRatio.push_back(c.Cpu / r.Cpu);
    }
    auto row = [&](const std::string& Name, const std::vector<double>& Wall, const std::vector<double>& Cpu) {
        std::printf("  %-30s %10.1f %s/s  %9.2f us wall, %9.2f us CPU per %s\n", Name.c_str(),
                    1e6 / Median(Wall), FUnit.c_str(), Median(Wall), Median(Cpu), FUnit.c_str());
    };
    auto ratio = [](const char* Name, const std::vector<double>& R) {
        std::printf("  %-30s %6.2fx (min %.2f, max %.2f)\n", Name, Median(R), *std::min_element(R.begin(), R.end()),
                    *std::max_element(R.begin(), R.end()));
    };
    std::printf("%s: %zu rounds, medians\n", FTitle.c_str(), FReference.size());
    row(ReferenceName, refWall, refCpu);
    row(CandidateName, candWall, candCpu);
    std::vector<double> rateRatio;
    // Each round's rate ratio is the inverse of its time ratio: a time ratio of 0.8 becomes 1.25.
    for (double t : timeRatio) rateRatio.push_back(1 / t);
    ratio("rate, layer / reference", rateRatio);
    ratio("time, layer / reference", timeRatio);
    ratio("CPU, layer / reference", cpuRatio);
    std::printf("\n");
}
