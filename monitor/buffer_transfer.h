#pragma once
// Starting the parameter buffer's upload and its download (to the selected
// controller, or to every controller by broadcast), and the download's
// steps as the request engine asks for them. Widget-free: the engine sends
// and checks the frames; this fills the request flags and the pending write.
#include "monitor/buffer_version.h"
#include "monitor/monitor_dialogs.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"

class BufferTransfer {
public:
    BufferTransfer(MonitorState& State, MonitorView& View);

    // Plugs NextDownloadWrite and AdvanceDownloadProgress into the engine.
    void InstallHooks(MonitorHooks& Hooks);

    // UPLOAD: true when the upload was started (its progress shown at 0);
    // false when no slot runs or the user was told why not.
    bool UPLOAD1Click();
    // WRITE TO SELECTED DEVICE, or with Broadcast WRITE TO ALL CONNECTED
    // DEVICE: true when the download was started after the user's answers.
    bool DOWNLOAD1Click(bool Broadcast, MonitorDialogs& Dialogs);

    // Before each request choice while the download runs: the pending write
    // (or the unlock) of the current step; the download ends when no step
    // is left.
    void NextDownloadWrite();
    // A step was answered (or, broadcast, its wait ended).
    void AdvanceDownloadProgress();

private:
    uint8_t SelectedModel() const { return ModelOf(state_, state_.SelectedSlot); }
    void EndDownload();

    MonitorState& state_;
    MonitorView& view_;
    // The buffer as the download started: a file opened meanwhile does not
    // mix into what the controller gets.
    ParameterBytes downloading_{};
};
