/*
 * Sets up a paced polling run on the simulated bus and turns the bus's exchange tally into figures
 * held against a wire-time bound. ServePaced puts the controllers on the bus and paces its line
 * before starting it. Figures reads a slice of the line's recorded exchanges. PollComparison
 * collects reference and candidate runs in pairs and prints their medians and run-by-run ratios;
 * Add must be called at least once before Print, which reads the first candidate run.
 */
#include "bench/paced_poll.h"

#include <algorithm>
#include <cstdio>

#include "bench/bench_stats.h"
#include "sim/controller_models.h"

using namespace std::chrono;

// The gap counts only for RTU framing with two or more controllers; ASCII framing, or a single
// controller, gives zero, so the bound is then wire time alone.
milliseconds MandatedGap(const PollSetup& Setup) {
    return Setup.Format.Mode == FrameMode::Rtu && Setup.Controllers >= 2 ? milliseconds(20) : milliseconds(0);
}

int Exchanges(const PollSetup& Setup) {
    // Eight requests per controller per round; for example 10 rounds with 3 controllers give 10 *
    // 8 * 3 = 240 exchanges.
    constexpr int kRequestsPerRound = 8;
    return Setup.Rounds * kRequestsPerRound * Setup.Controllers;
}

void ServePaced(SimBus& Bus, const PollSetup& Setup) {
    // Stations are numbered from 1, so controller i answers at address i.
    for (int i = 1; i <= Setup.Controllers; ++i)
        Bus.AddStation(MakeController(static_cast<uint8_t>(i), Setup.Format, ControllerModel::B));
    Bus.Line().Pace(Setup.Format.DataBits, Setup.Format.Parity);
    Bus.Start();
}

double ProgramCpuSeconds(SimBus& Bus) {
    // Taking the bus thread's CPU time from the process total leaves what the rest of the program
    // used.
    return ProcessCpuSeconds() - duration<double>(Bus.ThreadCpuTime()).count();
}

PollRun Figures(const std::vector<LineExchange>& Tally, size_t First, size_t Count, nanoseconds Character,
                milliseconds Gap) {
    PollRun run;
    run.Exchanges = static_cast<int>(Count);
    // Seconds runs from the first measured request to the request after the last one, so the tally
    // must hold Count + 1 entries from First on; with First 1 and Count 3 it reads entries 1 to 4.
    run.Seconds = duration<double>(Tally[First + Count].RequestSeen - Tally[First].RequestSeen).count();
    nanoseconds bound{0};
    for (size_t i = First; i < First + Count; ++i) {
        const LineExchange& e = Tally[i];
        // Each exchange adds the character time of its request and answer bytes plus the gap; 8
        // request and 9 answer bytes at 1 ms each with a 20 ms gap add 37 ms.
        bound += Character * static_cast<long>(e.RequestBytes + e.AnswerBytes) + Gap;
        // A turnaround runs from this answer's end to the next request being seen, so the last
        // measured exchange uses the entry after the slice.
        run.TurnaroundsMs.push_back(duration<double, std::milli>(Tally[i + 1].RequestSeen - e.AnswerDone).count());
    }
    run.BoundSeconds = duration<double>(bound).count();
    return run;
}

void PollComparison::Add(const PollRun& Reference, const PollRun& Candidate) {
    FReference.push_back(Reference);
    FCandidate.push_back(Candidate);
}

void PollComparison::Print(const std::string& ReferenceName, const std::string& CandidateName) const {
    auto row = [](const std::string& Name, const std::vector<PollRun>& Runs) {
        std::vector<double> rate, ofBound, cpu, turnaround;
        for (const PollRun& r : Runs) {
            rate.push_back(r.Exchanges / r.Seconds);
            ofBound.push_back(r.BoundSeconds / r.Seconds * 100);
            cpu.push_back(r.CpuPerExchange * 1e6);
            turnaround.insert(turnaround.end(), r.TurnaroundsMs.begin(), r.TurnaroundsMs.end());
        }
        std::printf("  %-16s %10.1f %8.1f%% %10.3f ms %8.3f ms %10.1f us\n", Name.c_str(), Median(rate),
                    Median(ofBound), Median(turnaround), Quantile(turnaround, 0.99), Median(cpu));
    };
    std::vector<double> time, cpu;
    for (size_t i = 0; i < FReference.size(); ++i) {
        const PollRun& r = FReference[i];
        const PollRun& c = FCandidate[i];
        // The candidate's time per exchange over the reference's in the same run; above 1 means
        // the candidate was slower.
        time.push_back((c.Seconds / c.Exchanges) / (r.Seconds / r.Exchanges));
        cpu.push_back(c.CpuPerExchange / r.CpuPerExchange);
    }
    // The bound printed comes from the first candidate run alone.
    const PollRun& any = FCandidate.front();
    std::printf("%s, %d controller%s: %zu runs of %d poll rounds (%d exchanges), medians\n", FSetup.Name.c_str(),
                FSetup.Controllers, FSetup.Controllers == 1 ? "" : "s", FCandidate.size(), FSetup.Rounds,
                Exchanges(FSetup));
    std::printf("  wire-time bound %.2f ms per exchange%s\n", any.BoundSeconds / any.Exchanges * 1e3,
                MandatedGap(FSetup).count() ? " (20 ms gap included)" : "");
    std::printf("  %-16s %10s %9s %13s %11s %13s\n", "", "exch./s", "of bound", "turnaround", "p99", "CPU/exch.");
    row(ReferenceName, FReference);
    row(CandidateName, FCandidate);
    std::printf("  %s / %s: time %.3fx (min %.3f, max %.3f), CPU %.1fx (min %.1f, max %.1f)\n\n", CandidateName.c_str(),
                ReferenceName.c_str(), Median(time), *std::min_element(time.begin(), time.end()),
                *std::max_element(time.begin(), time.end()), Median(cpu), *std::min_element(cpu.begin(), cpu.end()),
                *std::max_element(cpu.begin(), cpu.end()));
}
