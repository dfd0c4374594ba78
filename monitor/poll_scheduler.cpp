/*
 * Chooses and sends the next request on the line to the controllers in the slots. SendNextRequest
 * gives the selected controller's pending work first (unlock, single write, upload, ramp/soak
 * read, then menu steps), and otherwise the request of stage PollStage for PolledSlot.
 * AdvancePollStage moves the stage on: live stages run round robin over the running slots, then
 * Decide chooses whether the selected controller's page is read; page stages walk that slot to its
 * last page stage, or in service mode through the adjust stages, before the live values start
 * again. DecodeModelId and DecodeDeviceInfo take the answers of the identify and device-info
 * stages.
 */
#include "monitor/poll_scheduler.h"

#include <string>

#include "app/message_strings.h"
#include "monitor/device_slots.h"
#include "monitor/menu_transfer.h"
#include "monitor/request_engine.h"
#include "monitor/scaled_value.h"
#include "monitor/stage_table.h"

namespace {
// Model 'A': bit 2 of the first device-information word is the output mode.
constexpr uint32_t OutputModeBitA = 0x04;
// Model 'C' security states 8 and 4 allow the upload and the ramp/soak editor.
constexpr int TransfersAllowedC = 12;

// Stages whose request goes to the selected slot rather than PolledSlot: the first page stage and
// both ends of the adjust stages.
bool SlotOfSelection(uint16_t Stage) {
    return Stage == StagePageFirst || Stage == StageAdjustFirst || Stage == StageAdjustLast;
}
}  // namespace

PollScheduler::PollScheduler(MonitorState& State, RequestEngine& Engine, DeviceSlots& Slots, MonitorView& View,
                             const MonitorHooks& Hooks)
    : state_(State), engine_(Engine), slots_(Slots), view_(View), hooks_(Hooks) {}

void PollScheduler::Send(RequestKind Kind, uint8_t Function, uint16_t Register, uint16_t Data) {
    MonitorState& s = state_;
    s.SentKind = Kind;
    const int slot = s.AddressedSlot;
    // ExecCount counts every frame sent to the slot, writes and transfers included, and is raised
    // before any answer comes.
    if (IsSlot(slot)) ++s.ExecCount[slot];
    engine_.SendFrame(Function, Register, Data);
    // The counter is shown once the frame is on its way: the line waits for
    // nothing the window does.
    if (IsSlot(slot)) view_.ShowExecCount(slot, s.ExecCount[slot]);
}

void PollScheduler::SendNextRequest() {
    MonitorState& s = state_;
    if (s.RunningCount == 0) {
        view_.ClearFrontPanel();
        engine_.CloseComPort();
        return;
    }
    // Priority requests go to the selected controller, so its station is addressed; the download
    // and program hooks run before the priority check, so what they set is seen by it.
    s.AddressedSlot = s.SelectedSlot;
    if (IsSlot(s.SelectedSlot)) {
        s.StationAddress = s.SlotAddress[s.SelectedSlot];
        if (s.DownloadActive)
            CallHook(hooks_.NextDownloadWrite);
        else if (s.RampWriteRequest)
            CallHook(hooks_.NextProgramWrite);
        if (SendPriorityRequest()) return;
    }
    SendPollStage();
}

bool PollScheduler::SendPriorityRequest() {
    MonitorState& s = state_;
    const uint8_t model = ModelOf(s, s.SelectedSlot);
    // The order matters: an unlock goes ahead of the write it prepares, and a write clears
    // Unlocked, so the next service-mode adjust pass asks for an unlock again.
    if (s.UnlockPending) {
        Send(RequestKind::Unlock, FnWrite, model == ModelA ? UnlockRegisterA : UnlockRegister, UnlockValue);
    } else if (s.WritePending) {
        s.Unlocked = false;
        MenuSingleWriteSent(s, s.WriteRegister);
        Send(RequestKind::Write, FnWrite, static_cast<uint16_t>(s.WriteRegister), static_cast<uint16_t>(s.WriteValue));
    } else if (s.UploadRequest || s.UploadActive) {
        s.UploadActive = true;
        s.UploadRequest = false;
        Send(RequestKind::Upload, FnRead, static_cast<uint16_t>(s.UploadRegister), 1);
    } else if (s.RampReadRequest || s.RampReadActive) {
        s.RampReadActive = true;
        s.RampReadRequest = false;
        Send(RequestKind::RampRead, FnRead, static_cast<uint16_t>(s.RampReadRegister), 1);
    } else if (const auto menu = NextMenuStep(s)) {
        Send(menu->Kind, menu->Function, menu->Register, menu->Value);
    } else {
        return false;
    }
    return true;
}

void PollScheduler::SendPollStage() {
    MonitorState& s = state_;
    // Each pass either sends, or drops a slot or moves the stage on; a
    // whole round is far less than this.
    for (int pass = 0; pass < 4 * (StageLastG + 1); ++pass) {
        if (s.RunningCount == 0) {
            view_.ClearFrontPanel();
            engine_.CloseComPort();
            return;
        }
        // The slot's model, not PolledSlot's, then picks the request at the selected-slot stages.
        const int slot = SlotOfSelection(s.PollStage) ? s.SelectedSlot : s.PolledSlot;
        if (!SlotRuns(s, slot)) {
            // Stopped while its last request was out: never addressed again.
            AdvancePollStage();
            continue;
        }
        // At later stages AddressedSlot and StationAddress stay as SendNextRequest set them, on
        // the selected slot.
        if (s.PollStage < StageDecision) {
            s.AddressedSlot = s.PolledSlot;
            s.StationAddress = s.SlotAddress[s.PolledSlot];
        }
        const uint8_t model = ModelOf(s, slot);
        // Identification runs before the model is known; at any other stage a slot whose letter is
        // not known is dropped.
        if (s.PollStage != StageIdentify && !KnownModel(model)) {
            DropUnknownModel(slot);
            AdvancePollStage();
            continue;
        }
        if (const auto request = StageRequestFor(s.PollStage, model, LockedC(s, slot))) {
            Send(RequestKind::Poll, request->Function, request->Register, request->Count);
            return;
        }
        // A stage this model does not have.
        AdvancePollStage();
    }
}

void PollScheduler::DropUnknownModel(int Slot) {
    if (!IsSlot(Slot)) return;
    view_.TellUser(MsgDevice + std::to_string(Slot + 1) + MsgUnknownModel);
    // Transfers run only for the selected slot, so they are ended before that slot is dropped.
    if (Slot == state_.SelectedSlot) engine_.EndTransfers({});
    DropSlot(Slot);
}

void PollScheduler::DropSlot(int Slot) { slots_.DropSlot(Slot); }

void PollScheduler::AdvancePollStage() {
    MonitorState& s = state_;
    if (s.RunningCount == 0) return;
    // The selected slot is marked to be identified: the step below moves the stage on, and the
    // check at the end puts it back to StageIdentify and asks for its page again.
    if (s.ReidentifySelected) {
        s.ReidentifySelected = false;
        if (IsSlot(s.SelectedSlot)) {
            s.PolledSlot = s.SelectedSlot;
            s.SlotNeedsIdent[s.SelectedSlot] = true;
            s.PollStage = StageIdentify;
        }
    }
    if (s.PollStage <= StageDecision)
        AdvanceMonitorStage();
    else
        AdvancePageStage();

    while (s.PolledSlot < SlotCount && !s.SlotRunning[s.PolledSlot]) ++s.PolledSlot;
    if (s.PolledSlot >= SlotCount) {
        // Only slots below it run, or none: the live values start again.
        s.PolledSlot = 0;
        // RunningCount is counted again once a round, so slots stopped during it are left out of
        // the next.
        s.RunningCount = CountRunning(s);
        if (s.RunningCount == 0) return;
        s.PollStage = StageFirstLive;
        while (!s.SlotRunning[s.PolledSlot]) ++s.PolledSlot;
    }
    // A slot marked for identification starts at StageIdentify whatever stage it reached; for the
    // selected slot RefreshPage makes the next decision read its page.
    if (s.SlotNeedsIdent[s.PolledSlot]) {
        s.PollStage = StageIdentify;
        s.SlotNeedsIdent[s.PolledSlot] = false;
        if (s.PolledSlot == s.SelectedSlot) s.RefreshPage = true;
    }
}

void PollScheduler::AdvanceMonitorStage() {
    MonitorState& s = state_;
    if (s.PollStage <= StageDeviceInfo && !SlotRuns(s, s.PolledSlot)) {
        // The slot being identified was stopped: no other slot takes its
        // place at these stages, the live values go on.
        s.PollStage = StageFirstLive;
        s.PolledSlot = 0;
    } else if (s.PollStage == StageIdentify) {
        s.PollStage = StageDeviceInfo;
    } else if (s.PollStage == StageDeviceInfo) {
        s.PollStage = StageFirstLive;
        s.PolledSlot = 0;
    } else {
        ++s.PolledSlot;
    }
    // Round robin: every running slot gets a stage before the next stage.
    for (;;) {
        if (s.PolledSlot >= SlotCount) {
            ++s.PollStage;
            s.PolledSlot = 0;
        }
        if (s.PollStage >= StageDecision) {
            Decide();
            return;
        }
        // The program stage is polled only for slots with ProgramFlag set. Example: slots 0 and 2
        // running, PolledSlot 0 at stage n: next comes slot 2 at n, then slot 0 at n+1.
        const bool skip = !s.SlotRunning[s.PolledSlot] || (s.PollStage == StageProgram && !s.ProgramFlag[s.PolledSlot]);
        if (!skip) return;
        ++s.PolledSlot;
    }
}

void PollScheduler::Decide() {
    MonitorState& s = state_;
    // The page branch replaces this with the selected slot, since page stages read only that
    // controller.
    s.PolledSlot = 0;
    if (LockedC(s, s.SelectedSlot)) {
        // A locked controller shows its locked layout and no page.
        s.RefreshPage = false;
        s.PollStage = StageFirstLive;
        CallHook(hooks_.ApplyParameterVisibility);
        CallHook(hooks_.ApplySecurityLock);
        // A missing TrendViewOn hook counts as the trend view being off.
        const bool trend = hooks_.TrendViewOn && hooks_.TrendViewOn();
        if (!s.ParaPanelShown && !trend) {
            view_.ShowParameterPanel();
            s.ParaPanelShown = true;
        }
    } else if (s.RefreshPage && IsSlot(s.SelectedSlot)) {
        s.PolledSlot = s.SelectedSlot;
        s.RefreshPage = false;
        s.PollStage = StagePageFirst;
        // Yellow while the page is read; AdvancePageStage turns the LED green when the page ends,
        // or blue when the adjust page follows.
        view_.SetRunLed(s.SelectedSlot, ColourYellow);
    } else {
        s.PollStage = StageFirstLive;
    }
}

void PollScheduler::AdvancePageStage() {
    MonitorState& s = state_;
    const uint8_t model = ModelOf(s, s.PolledSlot);
    const bool g = model == ModelG;
    // For models other than 'G', StagePageLast ends the page unless service mode adds the adjust
    // stages; model 'G' goes on up to StageLastG.
    if (s.PollStage == StagePageLast && !g) {
        if (s.ServiceMode) {
            // The adjust page follows, the controller unlocked first.
            s.PollStage = StageAdjustFirst;
            if (!s.Unlocked) s.UnlockPending = true;
            view_.SetRunLed(s.PolledSlot, ColourBlue);
            return;
        }
        // Adjust controls still shown from a service-mode pass are hidden once a page ends without
        // one.
        if (s.AdjustShown) CallHook(hooks_.ShowAdjustControls, false);
        view_.SetRunLed(s.PolledSlot, ColourGreen);
        s.PollStage = StageFirstLive;
        s.PolledSlot = 0;
    } else if (s.PollStage >= (g ? StageLastG : StageAdjustLast)) {
        view_.SetRunLed(s.PolledSlot, ColourGreen);
        s.PollStage = StageFirstLive;
        s.PolledSlot = 0;
    } else {
        ++s.PollStage;
    }
}

void PollScheduler::DecodeModelId() {
    MonitorState& s = state_;
    const int slot = s.PolledSlot;
    // A letter is taken only when the first word is 2; the low byte of the second counts from 'A',
    // so 1 gives 'B'. Any other answer leaves the model unknown, and the slot is dropped at its
    // next stage.
    s.ModelLetter[slot] = s.RxWords[0] == 2 ? static_cast<uint8_t>('A' + (s.RxWords[1] & 0xFF)) : ModelUnknown;
    if (slot == s.SelectedSlot) CallHook(hooks_.ApplyModelLayout);
}

void PollScheduler::DecodeDeviceInfo() {
    MonitorState& s = state_;
    const int slot = s.PolledSlot;
    const uint32_t w0 = s.RxWords[0], w1 = s.RxWords[1];
    bool transfers = true;
    switch (s.ModelLetter[slot]) {
    case ModelA:
        s.OutputMode[slot] = (w0 & OutputModeBitA) ? 1 : 0;
        s.DecimalPoint[slot] = InputDecimalsA(w1);
        break;
    case ModelB:
    case ModelG:
        s.DecimalPoint[slot] = PointDecimals(static_cast<uint16_t>(w1), static_cast<uint16_t>(w0));
        break;
    case ModelC:
        TakeSecurityWord(s, slot, w0);
        CallHook(hooks_.ShowSecurityState);
        StartDecimalPointC(s, slot);
        // A state with bit 8 or bit 4 set allows transfers; any other, such as 2, turns both menus
        // off.
        transfers = (s.SecurityState[slot] & TransfersAllowedC) != 0;
        break;
    // An unknown letter changes nothing here, the menus included.
    default: return;
    }
    // The menus follow only the selected slot's answer.
    if (slot != s.SelectedSlot) return;
    // Models A, B and G take the upload at once, the ramp/soak editor once
    // their live values allow edits; model C as its security state allows.
    view_.EnableMenu(MonitorMenu::UPLOAD1, transfers);
    view_.EnableMenu(MonitorMenu::RampSoakprogram1, s.ModelLetter[slot] == ModelC && transfers);
}
