#pragma once
// The four device slots: connecting and disconnecting them, their station
// addresses, and which one is selected (its page and front panel shown).
// Widget-free: the window's buttons, DEVICE menu, address spin edits and
// address panels call these.
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_scheduler.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"

class RequestEngine;

class DeviceSlots {
public:
    DeviceSlots(MonitorState& State, RequestEngine& Engine, MonitorScheduler& Scheduler, MonitorView& View,
                const MonitorHooks& Hooks);

    // "Connect"/"Cancel" and the DEVICE menu: starts or stops the slot.
    void RunBt0Click(int Slot);
    void SetDeviceConnected(int Slot);
    void UpdateActiveDevice(int Slot);
    // The slot's station address changed.
    void ComAddr0Change(int Slot);
    // The slot's address panel was clicked: it becomes the selected slot.
    void Adr0LbClick(int Slot);
    // The window closes: polling ends and the port closes.
    void FormClose();
    // The slot stops running without the user: it does not answer, its
    // model is unknown, or the line could not be opened for it.
    void DropSlot(int Slot);
    // The device behind the port has gone: the port closes, and every slot
    // and transfer stops (the window tells the user).
    void PortGone();

private:
    void ReadAddresses();
    // The selected slot becomes Slot (or none): its status redrawn, its page
    // read afresh, what was under way with the old controller gone.
    void Select(int Slot);
    // The page being read belongs to a slot no longer selected.
    void LeavePagePass();
    // What the user was doing with the selected controller ends.
    void LeaveSelectedController();
    // No slot is polled any more: the trend, the views and the menus that
    // need a slot stop.
    void PollingEnded();

    MonitorState& state_;
    RequestEngine& engine_;
    MonitorScheduler& scheduler_;
    MonitorView& view_;
    const MonitorHooks& hooks_;
};
