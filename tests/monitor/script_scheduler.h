#pragma once
// A stand-in for the poll scheduler: it sends the request of the current
// poll stage from a script, so the same request goes again until the engine
// moves the stage on; it records what the engine asked of it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "monitor/monitor_scheduler.h"
#include "monitor/monitor_state.h"
#include "monitor/request_engine.h"

struct ScriptStep {
    uint8_t Function;
    uint16_t Register;
    uint16_t Data;
    RequestKind Kind = RequestKind::Poll;
};

class ScriptScheduler : public MonitorScheduler {
public:
    // The script's steps are poll stages First, First + 1, ...; the last
    // one repeats.
    ScriptScheduler(MonitorState& State, RequestEngine& Engine, std::vector<ScriptStep> Script, uint16_t First = 2)
        : state_(State), engine_(Engine), script_(std::move(Script)), first_(First) {
        state_.PollStage = First;
        Engine.SetScheduler(*this);
    }

    void SendNextRequest() override {
        ++sends;
        if (beforeSend) beforeSend();
        if (sends > limit) return;
        if (state_.RunningCount == 0) {
            engine_.CloseComPort();
            return;
        }
        const size_t i = std::min<size_t>(state_.PollStage - first_, script_.size() - 1);
        const ScriptStep& step = script_[i];
        state_.SentKind = step.Kind;
        state_.AddressedSlot = state_.PolledSlot;
        state_.StationAddress = state_.SlotAddress[state_.PolledSlot];
        ++state_.ExecCount[state_.PolledSlot];
        engine_.SendFrame(step.Function, step.Register, step.Data);
    }
    void AdvancePollStage() override {
        ++advances;
        ++state_.PollStage;
    }
    void DecodeModelId() override { ++modelIds; }
    void DecodeDeviceInfo() override { ++deviceInfos; }
    void DropSlot(int Slot) override {
        dropped.push_back(Slot);
        state_.SlotRunning[Slot] = false;
        if (state_.RunningCount > 0) --state_.RunningCount;
    }

    // Asked each time before a request is chosen; past limit none is sent.
    std::function<void()> beforeSend;
    int limit = INT_MAX;

    int sends = 0;
    int advances = 0;
    int modelIds = 0;
    int deviceInfos = 0;
    std::vector<int> dropped;

private:
    MonitorState& state_;
    RequestEngine& engine_;
    std::vector<ScriptStep> script_;
    uint16_t first_;
};
