#include "bench/noisy_poll.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/monitor_poll.h"
#include "bench/ui_wait.h"

using namespace std::chrono;

namespace {
// Long enough for a monitor held up by each stray byte to show its pace.
constexpr seconds kWindow{12};
// From the disturbance's start to the window's: the noise's first byte
// comes one period after it starts.
constexpr seconds kSettle{1};

struct NoisyPoll {
    double RequestsPerSecond = 0;
    uint32_t Errors = 0;       // counted by the monitor meanwhile
    bool SlotStopped = false;  // the monitor stopped a slot meanwhile
};

struct Disturbance {
    const char* Name;
    std::function<void(SimBus&)> Start;
};

// Once the monitor polls, the line is disturbed, and once the disturbance
// is in force the requests of the window that follows are counted, however
// few.
NoisyPoll RunNoisyPoll(const PollSetup& Setup, const Disturbance& Disturb) {
    MonitorRig rig(Setup);
    SimBus& bus = rig.Bus();
    Disturb.Start(bus);
    TurnFor(kSettle);
    const uint32_t errors = rig.Errors();
    const size_t before = bus.Log().Records().size();
    const auto from = steady_clock::now();
    TurnFor(kWindow);
    NoisyPoll poll;
    poll.RequestsPerSecond = static_cast<double>(bus.Log().Records().size() - before) /
                             duration<double>(steady_clock::now() - from).count();
    poll.Errors = rig.Errors() - errors;
    for (int i = 0; i < Setup.Controllers; ++i) poll.SlotStopped |= !rig.State().SlotRunning[i];
    bus.SetLineFaults({});
    bus.SetLineNoise({}, milliseconds(0));
    rig.StopSlots();
    return poll;
}
}  // namespace

void RunNoisyPolling(const PollSetup& Setup, int Runs) {
    const std::string zero(1, '\0');
    const Disturbance cases[] = {
        {"clean line", [](SimBus&) {}},
        {"0x00 after every answer",
         [&](SimBus& Bus) {
             FaultSet f;
             f.Trailer = zero;
             Bus.SetLineFaults(f);
         }},
        {"0x00 every 300 ms", [&](SimBus& Bus) { Bus.SetLineNoise(zero, milliseconds(300)); }},
    };
    constexpr size_t kCases = std::size(cases);
    std::vector<NoisyPoll> polls[kCases];
    std::vector<double> ratios[kCases];
    for (int r = 0; r < Runs; ++r) {
        for (size_t c = 0; c < kCases; ++c) polls[c].push_back(RunNoisyPoll(Setup, cases[c]));
        const double clean = polls[0].back().RequestsPerSecond;
        for (size_t c = 0; c < kCases; ++c)
            ratios[c].push_back(clean > 0 ? polls[c].back().RequestsPerSecond / clean : 0);
    }
    std::printf("%s, %d controller%s, stray bytes on the line: %d runs of %lld s each (after %lld s), medians\n",
                Setup.Name.c_str(), Setup.Controllers, Setup.Controllers == 1 ? "" : "s", Runs,
                static_cast<long long>(kWindow.count()), static_cast<long long>(kSettle.count()));
    std::printf("  %-26s %12s %10s %10s %14s\n", "", "requests/s", "/ clean", "errors", "slot stopped");
    for (size_t c = 0; c < kCases; ++c) {
        std::vector<double> rate, errors;
        int stopped = 0;
        for (const NoisyPoll& p : polls[c]) {
            rate.push_back(p.RequestsPerSecond);
            errors.push_back(p.Errors);
            stopped += p.SlotStopped ? 1 : 0;
        }
        std::printf("  %-26s %12.2f %9.3fx %10.0f %8d of %d\n", cases[c].Name, Median(rate), Median(ratios[c]),
                    Median(errors), stopped, Runs);
    }
    std::printf("\n");
}
