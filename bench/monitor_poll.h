#pragma once
// The parameter monitor as the program runs it (its window, engine and
// serial layer, handlers on the user-interface thread) polling simulated
// controllers on the paced line.
#include <cstdint>
#include <string>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "bench/paced_poll.h"
#include "monitor/monitor_form.h"

// The monitor's window on a paced line of its own, with every controller's
// slot started, identified and polling, the selected one's page read.
class MonitorRig {
public:
    // Throws std::runtime_error when the monitor does not get to its polling.
    explicit MonitorRig(const PollSetup& Setup);
    ~MonitorRig();
    MonitorRig(const MonitorRig&) = delete;
    MonitorRig& operator=(const MonitorRig&) = delete;

    SimBus& Bus() { return bus_; }
    const MonitorState& State() const { return state_; }
    // Errors the monitor has counted, over every slot.
    uint32_t Errors() const;
    // Stops the slots still running; throws std::runtime_error when the
    // monitor keeps its port.
    void StopSlots();

private:
    SimBus bus_;
    LinkState link_;
    LinkArbiter arbiter_;
    MonitorState state_;
    TPMonitor form_;
};

struct MonitorPoll {
    PollRun Run;
    // The requests of the run's steady polling, one more than measured and
    // one before, for the reference to send alike.
    std::vector<std::string> Requests;
    // Errors the monitor counted while measured (none expected).
    uint32_t Errors = 0;
};

// Measures the setup's rounds of the monitor's polling.
MonitorPoll RunMonitorPoll(const PollSetup& Setup);
