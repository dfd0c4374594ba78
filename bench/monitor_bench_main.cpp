// monitor_bench: the parameter monitor polling simulated controllers on a
// paced line, against the wire-time bound and a plain read loop on the same
// line in the same run; its pace on a line with stray bytes against the
// clean line; and the idle cost of an open port.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/idle_port.h"
#include "bench/monitor_poll.h"
#include "bench/noisy_poll.h"
#include "bench/read_loop_poll.h"
#include "platform/exception_display.h"
#include "platform/qt_ui_runner.h"

namespace {
using namespace std::chrono_literals;

void Fail(const std::exception& e) {
    std::fprintf(stderr, "monitor_bench: %s\n", e.what());
    std::_Exit(1);
}

int Usage() {
    std::fputs("usage: monitor_bench [rtu|ascii|noise|idle|all] [RUNS]\n", stderr);
    return 2;
}

// COM1 at 38400 and at 9600 baud, RTU, 8 data bits, no parity, 1 stop bit;
// and at 9600 baud, ASCII, 7 data bits, even parity, 1 stop bit.
constexpr int32_t kRtu38400 = 0x1C2;
constexpr int32_t kRtu9600 = 0x1A2;
constexpr int32_t kAscii9600 = 0x124;

bool Known(const std::string& Which) {
    for (const char* w : {"rtu", "ascii", "noise", "idle", "all"})
        if (Which == w) return true;
    return false;
}

std::vector<PollSetup> Setups(const std::string& Which) {
    const LineFormat rtu{.Baud = 38400, .DataBits = 8, .Parity = ParityMode::None, .StopBits = 1, .Mode = FrameMode::Rtu};
    const LineFormat ascii{
        .Baud = 9600, .DataBits = 7, .Parity = ParityMode::Even, .StopBits = 1, .Mode = FrameMode::Ascii};
    std::vector<PollSetup> setups;
    if (Which == "rtu" || Which == "all") {
        setups.push_back({"38400 baud RTU 8N1", kRtu38400, rtu, 1, 50});
        setups.push_back({"38400 baud RTU 8N1", kRtu38400, rtu, 4, 4});
    }
    if (Which == "ascii" || Which == "all") {
        setups.push_back({"9600 baud ASCII 7E1", kAscii9600, ascii, 1, 8});
        setups.push_back({"9600 baud ASCII 7E1", kAscii9600, ascii, 4, 2});
    }
    return setups;
}

void RunPolling(const PollSetup& Setup, int Runs) {
    PollComparison cmp(Setup);
    uint32_t errors = 0;
    for (int r = 0; r < Runs; ++r) {
        const MonitorPoll monitor = RunMonitorPoll(Setup);
        errors += monitor.Errors;
        cmp.Add(RunReadLoopPoll(Setup, monitor.Requests), monitor.Run);
    }
    cmp.Print("plain read loop", "monitor");
    if (errors != 0) std::printf("  (the monitor counted %u communication errors while measured)\n\n", errors);
}

void RunNoise(int Runs) {
    const LineFormat rtu{.Baud = 9600, .DataBits = 8, .Parity = ParityMode::None, .StopBits = 1, .Mode = FrameMode::Rtu};
    RunNoisyPolling({"9600 baud RTU 8N1", kRtu9600, rtu, 1, 0}, Runs);
}

void RunIdle(int Runs) {
    std::vector<double> plainCpu, plainWakes, portCpu, portWakes;
    for (int r = 0; r < Runs; ++r) {
        const IdleCost plain = IdlePlainDescriptor(2s);
        const IdleCost port = IdleOpenPort(2s);
        plainCpu.push_back(plain.CpuSecondsPerMinute);
        plainWakes.push_back(plain.WakeupsPerSecond);
        portCpu.push_back(port.CpuSecondsPerMinute);
        portWakes.push_back(port.WakeupsPerSecond);
    }
    auto row = [](const char* Name, const std::vector<double>& Cpu, const std::vector<double>& Wakes) {
        const double cpu = Median(Cpu);
        std::printf("  %-28s %8.4f CPU s/min (%.3f%% of a core) %8.1f wake-ups/s\n", Name, cpu, cpu / 60 * 100,
                    Median(Wakes));
    };
    std::printf("An open port with nothing on the line: %d runs of 2 s, medians\n", Runs);
    row("plain descriptor, poll()", plainCpu, plainWakes);
    row("port component, Qt bridge", portCpu, portWakes);
    std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
    // The monitor's window is drawn off screen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "all";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!Known(which) || runs < 1 || argc > 3) return Usage();
    QtUiRunner runner;
    SetExceptionDisplay(&Fail);
    try {
        for (const PollSetup& setup : Setups(which)) RunPolling(setup, runs);
        if (which == "noise" || which == "all") RunNoise(runs);
        if (which == "idle" || which == "all") RunIdle(runs);
    } catch (const std::exception& e) {
        Fail(e);
    }
    return 0;
}
