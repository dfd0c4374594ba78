// serial_bench: the serial layer's receive path and request turnaround,
// each against a plain reference measured in the same run on the same kind
// of pseudo-terminal pair. Prints rates, CPU per unit and the ratios.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/receive_bench.h"
#include "bench/turnaround_bench.h"
#include "platform/exception_display.h"
#include "platform/qt_ui_runner.h"

namespace {
void Fail(const std::exception& e) {
    std::fprintf(stderr, "serial_bench: %s\n", e.what());
    std::_Exit(1);
}

int Usage() {
    std::fputs("usage: serial_bench [receive|turnaround|all] [ROUNDS]\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "all";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if ((which != "receive" && which != "turnaround" && which != "all") || rounds < 1 || argc > 3) return Usage();
    try {
        if (which != "turnaround") {
            constexpr size_t kBytes = 32u << 20;
            {
                QtUiRunner runner;
                SetExceptionDisplay(&Fail);
                RunReceiveBench(rounds, kBytes, Delivery::QtBridge, false);
                RunReceiveBench(rounds, kBytes / 8, Delivery::QtBridge, true);
            }
            SetExceptionDisplay(&Fail);
            RunReceiveBench(rounds, kBytes, Delivery::LayerThread, false);
        }
        if (which != "receive") {
            constexpr int kExchanges = 2000;
            {
                QtUiRunner runner;
                SetExceptionDisplay(&Fail);
                RunTurnaroundBench(rounds, kExchanges, Delivery::QtBridge);
            }
            SetExceptionDisplay(&Fail);
            RunTurnaroundBench(rounds, kExchanges, Delivery::LayerThread);
        }
    } catch (const std::exception& e) {
        Fail(e);
    }
    return 0;
}
