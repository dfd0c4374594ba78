#pragma once
// The monitor's conversation, wired: the request engine, the poll
// scheduler and the device slots on one line, one view and one set of hooks.
#include "app/comm_settings.h"
#include "monitor/device_slots.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_line.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"
#include "monitor/poll_scheduler.h"
#include "monitor/request_engine.h"

struct MonitorEngine {
    MonitorEngine(MonitorState& State, const CommSettings& Settings, MonitorLine& Line, LineTimer& Timer,
                  MonitorView& View, const MonitorHooks& Hooks,
                  const platform::Clock& Clock = platform::SteadyClock())
        : Requests(State, Settings, Line, Timer, View, Hooks, Clock),
          Scheduler(State, Requests, Slots, View, Hooks),
          Slots(State, Requests, Scheduler, View, Hooks) {
        Requests.SetScheduler(Scheduler);
    }
    MonitorEngine(const MonitorEngine&) = delete;
    MonitorEngine& operator=(const MonitorEngine&) = delete;

    RequestEngine Requests;
    PollScheduler Scheduler;
    DeviceSlots Slots;
};
