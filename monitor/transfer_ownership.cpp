// Which transfer a request belongs to, and the ending of transfers.
#include "monitor/request_engine.h"

// Reads the request and active flags of the state to find which running transfer claims a request
// of that kind. Gives None when no transfer claims it.
RequestEngine::Transfer RequestEngine::TransferOf(RequestKind Kind) const {
    const MonitorState& s = state_;
    const bool uploading = s.UploadRequest || s.UploadActive;
    // A ramp/soak read of the models other than 'G' starts with an upload.
    const Transfer upload = s.RampReadRequest ? Transfer::RampRead : Transfer::Upload;
    switch (Kind) {
    case RequestKind::Upload: return uploading ? upload : Transfer::None;
    case RequestKind::RampRead: return s.RampReadActive ? Transfer::RampRead : Transfer::None;
    // An unlock belongs to a running download first, and only then to an upload or to the
    // ramp/soak read that starts with one.
    case RequestKind::Unlock:
        if (s.DownloadActive) return Transfer::Download;
        return uploading ? upload : Transfer::None;
    // A write belongs to a running download first, else to a requested ramp/soak write.
    case RequestKind::Write:
        if (s.DownloadActive) return Transfer::Download;
        return s.RampWriteRequest ? Transfer::RampWrite : Transfer::None;
    // Read-all wins over a single menu load when both flags are set; a menu write belongs only to
    // write-all.
    case RequestKind::MenuSelect:
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide:
        if (s.MenuReadAllRequest) return Transfer::MenuReadAll;
        return s.MenuLoadRequest ? Transfer::MenuLoad : Transfer::None;
    case RequestKind::MenuWrite: return s.MenuWriteAllRequest ? Transfer::MenuWriteAll : Transfer::None;
    default: return Transfer::None;
    }
}

// True for a transfer-only kind that no transfer claims any more. Unlocks, writes and every other
// kind give false here.
bool RequestEngine::Orphaned(RequestKind Kind) const {
    switch (Kind) {
    case RequestKind::Upload:
    case RequestKind::RampRead:
    case RequestKind::MenuSelect:
    case RequestKind::MenuLevel:
    case RequestKind::MenuHide:
    case RequestKind::MenuWrite: return TransferOf(Kind) == Transfer::None;
    default: return false;
    }
}

// Clears that transfer's flags and reports whether any of them was set. A transfer already ended
// gives false and calls no hook again.
bool RequestEngine::EndTransfer(Transfer T) {
    MonitorState& s = state_;
    switch (T) {
    case Transfer::Upload:
        if (!s.UploadRequest && !s.UploadActive) return false;
        s.UploadRequest = s.UploadActive = false;
        view_.ShowProgress(false);
        return true;
    case Transfer::Download:
        if (!s.DownloadActive && !s.BroadcastActive) return false;
        s.DownloadActive = s.BroadcastActive = false;
        view_.ShowProgress(false);
        return true;
    case Transfer::RampRead:
        if (!s.RampReadRequest && !s.RampReadActive) return false;
        s.RampReadRequest = s.RampReadActive = false;
        // A ramp/soak read begins with an upload, so the upload flags are cleared with it.
        s.UploadRequest = s.UploadActive = false;
        view_.ShowProgress(false);
        CallHook(hooks_.RampTransferEnded);
        return true;
    case Transfer::RampWrite:
        if (!s.RampWriteRequest) return false;
        s.RampWriteRequest = false;
        CallHook(hooks_.RampTransferEnded);
        return true;
    case Transfer::MenuLoad:
    case Transfer::MenuReadAll:
    case Transfer::MenuWriteAll:
        // The three menu transfers share their flags, so ending any one ends all three and resets
        // the menu step flags.
        if (!s.MenuLoadRequest && !s.MenuReadAllRequest && !s.MenuWriteAllRequest) return false;
        s.MenuLoadRequest = s.MenuReadAllRequest = s.MenuWriteAllRequest = false;
        s.MenuStepSent = s.MenuSelectDone = s.MenuLevelDone = s.MenuHideDone = s.MenuLevelPhase = false;
        CallHook(hooks_.MenuTransferEnded, false);
        return true;
    case Transfer::None: break;
    }
    return false;
}

bool RequestEngine::EndTransfers(const std::string& Why) {
    bool any = false;
    // EndTransfer stands first in the "or" so each transfer is ended, not only those up to the
    // first one found running. MenuReadAll stands for all three menu transfers.
    for (Transfer t : {Transfer::Upload, Transfer::Download, Transfer::RampRead, Transfer::RampWrite,
                       Transfer::MenuReadAll})
        any = EndTransfer(t) || any;
    // The user is told once, and only when something did stop and a reason was given.
    if (any && !Why.empty()) view_.TellUser(Why);
    return any;
}
