#pragma once
// The poll scheduler: after each reply, error or time-out it chooses the one
// request to send next. The unlock write, the pending write and the bulk
// transfers that other windows ask for come first, then the poll stages:
// identification, device information, the live values of every running
// slot in turn, and on demand the selected slot's parameter and adjust
// pages. Widget-free.
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_scheduler.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"

class DeviceSlots;
class RequestEngine;

class PollScheduler : public MonitorScheduler {
public:
    PollScheduler(MonitorState& State, RequestEngine& Engine, DeviceSlots& Slots, MonitorView& View,
                  const MonitorHooks& Hooks);

    void SendNextRequest() override;
    void AdvancePollStage() override;
    void DecodeModelId() override;
    void DecodeDeviceInfo() override;
    void DropSlot(int Slot) override;

private:
    // The unlock write, the pending write or a transfer's request, when one
    // is due for the selected slot; false when none is.
    bool SendPriorityRequest();
    void SendPollStage();
    void Send(RequestKind Kind, uint8_t Function, uint16_t Register, uint16_t Data);
    // The monitor stages (11 and below) and the stage-11 decision.
    void AdvanceMonitorStage();
    void Decide();
    void AdvancePageStage();
    // A slot of a model the monitor has no stages for is dropped.
    void DropUnknownModel(int Slot);

    MonitorState& state_;
    RequestEngine& engine_;
    DeviceSlots& slots_;
    MonitorView& view_;
    const MonitorHooks& hooks_;
};
