#pragma once
// Where the monitor's decoders, the panel layouts, the trend and the tool
// windows plug into the engine. Each is a callback that its own unit
// installs (from its own file, at window set-up); one left empty does
// nothing, so the engine runs, stores the words of every answer in RxWords
// and goes on before any of them exists.
//
// All run on the user-interface thread, from inside the port's handler or a
// window handler: they read and change MonitorState, never send, never wait
// and never open a dialog themselves (a message goes through
// MonitorView::TellUser).
#include <functional>
#include <utility>

struct MonitorHooks {
    // ---- Decoders: RxWords holds the answer, PollStage and PolledSlot name
    // the stage and slot it answers; the scheduler moves on afterwards.
    // Live values of stages 2-10 of the polled slot.
    std::function<void()> DecodeMonitorValues;
    // The parameter page: stages 15-24 and 27-32 of the selected slot.
    std::function<void()> DecodeParameterPage;
    // The adjust page: stages 25-26. A model without a stage 26 ends its page
    // by setting PollStage to 26.
    std::function<void()> DecodeAdjustPage;

    // ---- The selected slot's panels.
    std::function<void()> ApplyModelLayout;
    std::function<void()> ApplyParameterVisibility;
    std::function<void()> ApplySecurityLock;
    std::function<void()> ShowSecurityState;
    // Shows or hides the calibration controls and sets AdjustShown.
    std::function<void(bool Show)> ShowAdjustControls;
    // The password dialog TKRVPassword, shown modeless; its close turns the
    // key typed into the write of PasswordRegister.
    std::function<void()> ShowPasswordDialog;
    // Another controller is selected, or came to the selected slot: a list
    // left open or a value typed for the one before goes nowhere.
    std::function<void()> SelectionChanged;

    // ---- The PV trend.
    std::function<void(int Slot)> EmptyTrend;  // the slot's ring starts again
    std::function<void()> ResetTrend;          // every ring and the drawing state
    std::function<void()> TrendViewOff;
    std::function<bool()> TrendViewOn;

    // ---- Writing the parameter buffer to a device.
    // Before each request choice while DownloadActive: fills the pending
    // write (or UnlockPending) for the next step.
    std::function<void()> NextDownloadWrite;
    // A step's echo came, or a broadcast step's wait ended.
    std::function<void()> AdvanceDownloadProgress;

    // ---- The ramp/soak editor.
    // Before each request choice while RampWriteRequest (and no download):
    // fills the pending write for step RampWriteStep.
    std::function<void()> NextProgramWrite;
    // The editor's progress bar UpLoadBarP, 0-1000.
    std::function<void(int Permille)> RampProgress;
    // The program read is complete in RampRawBuffer.
    std::function<void()> RampReadDone;
    // A program write has ended, or any ramp/soak transfer was stopped:
    // the bar goes and the editor's buttons come back.
    std::function<void()> RampTransferEnded;

    // ---- The menu level/hide editor.
    // Item i of the tables has been read.
    std::function<void(int Item)> ShowMenuRow;
    // The single item's level and hide state, as item indices of its combos.
    std::function<void(int Level)> MenuLevelLoaded;
    std::function<void(int Hide)> MenuHideLoaded;
    // The editor's progress bar MenuBar, 0-100.
    std::function<void(int Percent)> MenuProgress;
    // Read-all or write-all has ended (ReadAllDone: a whole read came in),
    // or was stopped.
    std::function<void(bool ReadAllDone)> MenuTransferEnded;
};

// Runs a hook that is installed.
template <class F, class... Args>
void CallHook(const std::function<F>& Hook, Args&&... A) {
    if (Hook) Hook(std::forward<Args>(A)...);
}
