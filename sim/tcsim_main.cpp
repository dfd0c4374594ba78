// tcsim: simulated controllers on a pseudo-terminal, so that the program can
// be tried without hardware.
#include "sim/served_link.h"
#include "sim/sim_bus.h"
#include "sim/tcsim_options.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const TcsimOptions options = ParseTcsimArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.Error.empty()) {
        std::fprintf(stderr, "tcsim: %s\nTry 'tcsim --help'.\n", options.Error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(TcsimUsage().c_str(), stdout);
        return 0;
    }

    // The ending signals are taken by sigwait, not by a handler; blocked
    // before the bus's thread starts, so that it inherits the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    try {
        SimBus bus;
        for (const StationOptions& s : options.Stations) bus.AddStation(MakeStation(s));
        if (options.Paced) {
            const LineFormat& format = options.Stations.front().Format;
            bus.Line().Pace(format.DataBits, format.Parity);
        }
        if (options.BootLoader) {
            bus.AddBootLoader(*options.BootLoader);
            bus.EditBootLoader([&](BootLoader& b) { b.Faults() = options.BootLoaderFaults; });
        }
        std::optional<ServedLink> link;
        if (!options.Link.empty()) link.emplace(options.Link, bus.SlavePath());
        bus.Start();
        std::printf("tcsim: serving on %s\n", bus.SlavePath().c_str());
        if (link) std::printf("tcsim: linked as %s\n", options.Link.c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&ending, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tcsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
