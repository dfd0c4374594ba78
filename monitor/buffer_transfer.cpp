/*
 * Starts parameter uploads and downloads for the selected controller and steps a download through
 * the monitor's pending write. The click handlers check state and ask the user, then set flags in
 * the shared MonitorState. InstallHooks gives the monitor two callbacks: NextDownloadWrite plans
 * the next register write or unlock from a copy of the buffer, and AdvanceDownloadProgress counts
 * steps and ends the download after the last. EndDownload clears the flags and asks for the page
 * to be read again.
 */
#include "monitor/buffer_transfer.h"

#include "app/message_strings.h"
#include "monitor/download_plan.h"
#include "monitor/monitor_constants.h"
#include "monitor/parameter_page.h"
#include "monitor/stage_table.h"

namespace {
// The buffer keeps the model letter in the byte just past the parameter image.
constexpr int ModelByte = ParameterImageBytes;
}  // namespace

BufferTransfer::BufferTransfer(MonitorState& State, MonitorView& View) : state_(State), view_(View) {}

void BufferTransfer::InstallHooks(MonitorHooks& Hooks) {
    // The hooks capture this, so the object must outlive the hooks installed.
    Hooks.NextDownloadWrite = [this] { NextDownloadWrite(); };
    Hooks.AdvanceDownloadProgress = [this] { AdvanceDownloadProgress(); };
}

bool BufferTransfer::UPLOAD1Click() {
    MonitorState& s = state_;
    const uint8_t model = SelectedModel();
    // With no controller running or an unknown model, the click does nothing and shows no message.
    if (s.RunningCount == 0 || !KnownModel(model)) return false;
    if (TransferRunning(s)) {
        view_.TellUser(MsgTransferRunning);
        return false;
    }
    if (model == ModelA && !WriteGateOpen(s)) {
        view_.TellUser(MsgEnableComWriteFirst);
        return false;
    }
    // Every upload starts at index 0, from a register chosen by model.
    s.UploadIndex = 0;
    if (model == ModelA) {
        s.UploadRegister = UploadRegisterA;
        // The older model gives its image only after the unlock.
        s.UnlockPending = true;
    } else {
        s.UploadRegister = model == ModelG ? UploadFirstRegisterG : UploadRegisterBC;
    }
    view_.SetProgress(0);
    view_.ShowProgress(true);
    s.UploadRequest = true;
    return true;
}

bool BufferTransfer::DOWNLOAD1Click(bool Broadcast, MonitorDialogs& Dialogs) {
    MonitorState& s = state_;
    const uint8_t device = SelectedModel();
    if (s.RunningCount == 0 || DownloadStepCount(device) == 0) return false;
    // The download's steps go through the pending write: one already
    // waiting would be lost.
    if (TransferRunning(s) || s.WritePending) {
        view_.TellUser(TransferRunning(s) ? MsgTransferRunning : MsgWriteWaiting);
        return false;
    }
    if (device != ModelC && !WriteGateOpen(s)) {
        view_.TellUser(MsgEnableComWriteFirst);
        return false;
    }
    // The model letter stored in the buffer is compared with the selected device's.
    const bool otherModel = s.ParameterBuffer[ModelByte] != device;
    if (Broadcast && !Dialogs.AskYesNo(MsgConfirmBroadcast, MsgModelConfirmCaption)) return false;
    // Every controller on the line takes a broadcast: another model's buffer
    // is asked about as for the selected device.
    if (otherModel && !Dialogs.AskYesNo(MsgConfirmModelMismatch, MsgModelConfirmCaption)) return false;
    // SV control settings from "Ramp Soak" on keep a model 'G' from a
    // download; its page says which it has.
    if (!Broadcast && device == ModelG && !PageRead(s)) {
        view_.TellUser(MsgPageNotRead);
        return false;
    }
    if (!Broadcast && device == ModelG && s.Mirror.SvControl >= SvRampSoak) {
        view_.TellUser(MsgSwitchSvControl);
        return false;
    }
    // The download works from a copy, so edits to ParameterBuffer while it runs do not change what
    // is written.
    downloading_ = s.ParameterBuffer;
    s.DownloadActive = true;
    s.DownloadStep = 0;
    view_.SetProgress(0);
    view_.ShowProgress(true);
    s.BroadcastActive = Broadcast;
    return true;
}

void BufferTransfer::NextDownloadWrite() {
    MonitorState& s = state_;
    const int slot = s.SelectedSlot;
    if (!IsSlot(slot)) return;
    const DownloadTarget target{SelectedModel(), s.FirmwareVersion[slot], s.ModelGOptions[slot], s.Unlocked};
    // The planner returns the step it reached, which may be past the one asked for, and that step
    // is stored back.
    const DownloadStep step = PlanDownloadStep(downloading_, target, s.DownloadStep);
    s.DownloadStep = step.Step;
    switch (step.What) {
    case DownloadStep::Action::Write:
        s.WriteRegister = step.Register;
        s.WriteValue = step.Value;
        s.WritePending = true;
        break;
    // An unlock step only raises the flag; the write waits for a later step.
    case DownloadStep::Action::Unlock: s.UnlockPending = true; break;
    case DownloadStep::Action::End: EndDownload(); break;
    }
}

void BufferTransfer::AdvanceDownloadProgress() {
    MonitorState& s = state_;
    const int steps = DownloadStepCount(SelectedModel());
    // The step is counted first, so the last step ends the download instead of showing full
    // progress.
    ++s.DownloadStep;
    if (s.DownloadStep < steps) {
        // Progress is in thousandths; step 3 of 12 shows 250.
        view_.SetProgress(s.DownloadStep * 1000 / steps);
        return;
    }
    EndDownload();
}

void BufferTransfer::EndDownload() {
    MonitorState& s = state_;
    s.DownloadActive = false;
    s.BroadcastActive = false;
    view_.ShowProgress(false);
    // The bar is reset to 0 once hidden, so the next transfer starts from empty.
    view_.SetProgress(0);
    // The page shows what the controller holds now.
    s.RefreshPage = true;
}
