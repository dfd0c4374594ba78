/*
 * Keeps the four slots' running flags, running count, addresses and selection in the shared state
 * in step with the view, and starts or stops polling and transfers through the request engine and
 * scheduler. RunBt0Click, DropSlot and PortGone change a slot's running flag and recount, then
 * call SetDeviceConnected. That call moves the selection through UpdateActiveDevice, then starts
 * polling when exactly one slot runs or ends it when none does. Select always drops the work under
 * way with the previous controller.
 */
#include "monitor/device_slots.h"

#include <string>

#include "app/message_strings.h"
#include "monitor/request_engine.h"

namespace {
// A station address the spin edits cannot hold is none.
constexpr int FirstStation = 1;
constexpr int LastStation = 247;
}  // namespace

DeviceSlots::DeviceSlots(MonitorState& State, RequestEngine& Engine, MonitorScheduler& Scheduler, MonitorView& View,
                         const MonitorHooks& Hooks)
    : state_(State), engine_(Engine), scheduler_(Scheduler), view_(View), hooks_(Hooks) {}

// Stopping ends transfers only when the slot is the selected one. Starting marks the slot for
// identification and clears its no-answer count and known controller, so it is identified afresh.
void DeviceSlots::RunBt0Click(int Slot) {
    if (!IsSlot(Slot)) return;
    MonitorState& s = state_;
    if (s.SlotRunning[Slot]) {
        s.SlotRunning[Slot] = false;
        s.ProgramFlag[Slot] = 0;
        if (Slot == s.SelectedSlot) {
            engine_.EndTransfers(MsgDevice + std::to_string(Slot + 1) + MsgDisconnectedTransferStopped);
            if (s.ModelLetter[Slot] == ModelC) s.ReidentifySelected = true;
        }
    } else {
        s.SlotRunning[Slot] = true;
        s.SlotNeedsIdent[Slot] = true;
        s.NoAnswerRun[Slot] = 0;
        ForgetController(s, Slot);
    }
    // The count is redone after every toggle, because SetDeviceConnected acts on it being exactly
    // 1 or 0.
    s.RunningCount = CountRunning(s);
    SetDeviceConnected(Slot);
}

void DeviceSlots::DropSlot(int Slot) {
    // A slot the user stopped meanwhile is gone already.
    if (!SlotRuns(state_, Slot)) return;
    state_.SlotRunning[Slot] = false;
    state_.RunningCount = CountRunning(state_);
    SetDeviceConnected(Slot);
}

void DeviceSlots::PortGone() {
    // The port closes first; DropSlot then skips any slot that has already stopped.
    engine_.CloseComPort();
    engine_.EndTransfers({});
    for (int slot = 0; slot < SlotCount; ++slot) DropSlot(slot);
}

void DeviceSlots::ReadAddresses() {
    for (int i = 0; i < SlotCount; ++i) {
        const int address = view_.SlotAddressInput(i);
        // Out-of-range input such as 0 or 248 leaves the slot's previous address in place.
        if (address >= FirstStation && address <= LastStation) state_.SlotAddress[i] = static_cast<uint16_t>(address);
    }
}

void DeviceSlots::SetDeviceConnected(int Slot) {
    MonitorState& s = state_;
    UpdateActiveDevice(Slot);
    if (s.SlotRunning[Slot]) {
        CallHook(hooks_.EmptyTrend, Slot);
        ReadAddresses();
        // Only the first running slot starts polling. With two slots running, connecting the
        // second just empties its trend and re-reads the addresses.
        if (s.RunningCount != 1) return;
        for (MonitorMenu m : {MonitorMenu::FILE1, MonitorMenu::PARAMETER1, MonitorMenu::VIEW1}) view_.EnableMenu(m, true);
        view_.CheckMenu(MonitorMenu::SETTING1, true);
        view_.CheckMenu(MonitorMenu::RECORD1, false);
        // Polling starts at the identify stage on this slot, which is why the slot's own identify
        // flag is cleared.
        s.PolledSlot = static_cast<uint16_t>(Slot);
        s.PollStage = StageIdentify;
        s.SlotNeedsIdent[Slot] = false;
        if (!engine_.OpenComPort()) {
            // If the line cannot be opened, the connect is undone: DropSlot recounts to 0 and ends
            // polling through SetDeviceConnected.
            DropSlot(Slot);
            return;
        }
        // A request still out (all slots were stopped a moment ago) carries
        // the polling on when it completes.
        if (!engine_.Busy()) scheduler_.SendNextRequest();
        view_.EnableTrendTimer(true);
        return;
    }
    if (s.RunningCount == 0) PollingEnded();
}

void DeviceSlots::PollingEnded() {
    view_.EnableTrendTimer(false);
    for (MonitorMenu m : {MonitorMenu::FILE1, MonitorMenu::PARAMETER1, MonitorMenu::VIEW1}) view_.EnableMenu(m, false);
    state_.ParaPanelShown = false;
    CallHook(hooks_.TrendViewOff);
    view_.CheckMenu(MonitorMenu::SETTING1, false);
    view_.CheckMenu(MonitorMenu::RECORD1, false);
}

void DeviceSlots::Select(int Slot) {
    MonitorState& s = state_;
    s.SelectedSlot = IsSlot(Slot) ? static_cast<uint16_t>(Slot) : NoSlot;
    LeaveSelectedController();
    if (!IsSlot(Slot)) return;
    s.StatusByte[Slot] = 255;
    s.RefreshPage = true;
}

void DeviceSlots::LeavePagePass() {
    // Stages up to the decision stage are kept; a later stage restarts at the first live stage
    // from slot 0.
    if (state_.PollStage <= StageDecision) return;
    state_.PollStage = StageFirstLive;
    state_.PolledSlot = 0;
}

void DeviceSlots::LeaveSelectedController() {
    // Nothing is built from what its page held until the page is read again.
    state_.Mirror = ParameterMirror{};
    state_.Unlocked = state_.UnlockPending = state_.ServiceMode = state_.WritePending = false;
    // A password or level for the controller left behind goes nowhere.
    state_.SecurityWrite = state_.KeyChoiceHeld = false;
    state_.SecurityLevelPicked = -1;
    if (state_.AdjustShown) CallHook(hooks_.ShowAdjustControls, false);
    CallHook(hooks_.SelectionChanged);
}

void DeviceSlots::UpdateActiveDevice(int Slot) {
    MonitorState& s = state_;
    if (s.SlotRunning[Slot]) {
        view_.ShowDeviceConnection(Slot, true);
        if (s.RunningCount == 1) {
            Select(Slot);
            view_.HighlightDevice(Slot, true);
        }
        return;
    }
    view_.ClearDeviceSlot(Slot);
    if (Slot == s.SelectedSlot) {
        view_.HighlightDevice(Slot, false);
        LeavePagePass();
        int next = NoSlot;
        // Searches the slots after the removed one, wrapping round: removing slot 2 tries 3, 0 and
        // 1, and selects NoSlot if none is running.
        for (int k = 1; k < SlotCount && next == NoSlot; ++k)
            if (s.SlotRunning[(Slot + k) % SlotCount]) next = (Slot + k) % SlotCount;
        Select(next);
        // The page shows the new selection's controller, or none.
        CallHook(hooks_.ApplyModelLayout);
        if (IsSlot(next)) view_.HighlightDevice(next, true);
    }
    view_.ShowDeviceConnection(Slot, false);
}

void DeviceSlots::ComAddr0Change(int Slot) {
    MonitorState& s = state_;
    if (!SlotRuns(s, Slot)) return;
    s.SlotNeedsIdent[Slot] = true;
    ForgetController(s, Slot);
    ReadAddresses();
    if (Slot != s.SelectedSlot) return;
    CallHook(hooks_.EmptyTrend, Slot);
    engine_.EndTransfers(MsgTransferDeviceChanged);
    // For the selected slot, a new address also ends transfers and drops the page state, since a
    // different controller may now answer.
    LeaveSelectedController();
}

void DeviceSlots::Adr0LbClick(int Slot) {
    MonitorState& s = state_;
    // Clicking a stopped slot, or the slot already selected, does nothing.
    if (!SlotRuns(s, Slot) || Slot == s.SelectedSlot) return;
    s.ReidentifySelected = true;
    if (IsSlot(s.SelectedSlot)) view_.HighlightDevice(s.SelectedSlot, false);
    view_.HighlightDevice(Slot, true);
    LeavePagePass();
    Select(Slot);
    CallHook(hooks_.ApplyModelLayout);
    engine_.EndTransfers(MsgTransferDeviceChanged);
}

void DeviceSlots::FormClose() {
    PollingEnded();
    // No transfer outlives the window's conversation.
    engine_.EndTransfers({});
    engine_.CloseComPort();
}
