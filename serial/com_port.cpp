// Opening and closing the port, and the notification window through which
// the dispatcher's triggers reach the user-interface thread.
#include "serial/com_port.h"

#include <atomic>

#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/ui_runner.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"
#include "serial/port_list.h"
#include "serial/posix_dispatcher.h"

namespace {
// Atomic so the prompt can be installed from any thread; while it is null, ValidateComport cannot
// ask and fails with secNoPortSelected.
std::atomic<TPortPrompt> gPrompt{nullptr};
}

void SetPortPrompt(TPortPrompt Prompt) { gPrompt.store(Prompt); }

// For example, 3 gives "COM3".
std::string ComName(uint16_t Number) { return "COM" + std::to_string(Number); }

// The hidden notification window. It outlives its component while work for
// it may still sit in the user-interface queue, or while a handler that
// destroyed the component returns; then it forwards nothing.
class TCustomComPort::TNotifyWindow : public TTriggerWindow, public std::enable_shared_from_this<TNotifyWindow> {
public:
    explicit TNotifyWindow(TCustomComPort* Port) : FPort(Port) {}
    void WindowProc(uint32_t Msg, uint32_t wParam, int32_t lParam) override {
        // Holds the window alive for the whole call: a handler that destroys the component drops
        // the component's shared_ptr, and without this reference the window would be freed while
        // still running.
        const std::shared_ptr<TNotifyWindow> self = shared_from_this();
        // FPort is checked once here; after Detach, messages still queued for this window are
        // dropped.
        if (FPort) FPort->WindowProc(*self, Msg, wParam, lParam);
    }
    void Detach() { FPort = nullptr; }
    bool Attached() const { return FPort != nullptr; }

private:
    TCustomComPort* FPort;
};

bool TCustomComPort::Attached(const TNotifyWindow& Window) { return Window.Attached(); }

TCustomComPort::TCustomComPort(TComponent* AOwner) : TBaseComponent(AOwner) {}

TCustomComPort::~TCustomComPort() {
    // Set first so that deregistering users while the port closes below does nothing.
    FDestroying = true;
    if (FPortState == psOpen) {
        try {
            // Errors from closing are shown rather than thrown, so none leaves the destructor.
            DonePort();
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }
    // Detaches the window, so any message for it that is still queued forwards nothing to the
    // freed component.
    RegisterComPort(false);
    // A close still pending ends here; destroyed by one of its own handlers,
    // the dispatcher goes when its dispatch thread ends.
    TBaseDispatcher::Release(std::move(FDispatcher));
}

int32_t TCustomComPort::Check(int32_t Code) const { return CheckException(this, Code); }

void TCustomComPort::SetDeviceLayer(TDeviceLayer Value) {
    // Only dlWin32 is accepted, and only while closed; any other value, or any call while open or
    // shutting down, is ignored without error.
    if (FPortState == psClosed && Value == dlWin32) FDeviceLayer = Value;
}

void TCustomComPort::SetOpen(bool Value) {
    // Asked while a close completes: carried out when it has.
    if (ShuttingDown()) {
        // Tested before the FOpen comparison, because FOpen stays true until FinishClose. A later
        // SetOpen(false) in this state clears a reopen asked for earlier.
        FReopenPending = Value;
        return;
    }
    if (Value == FOpen) return;
    // While loading, only the wish is recorded; Loaded performs the open.
    if (Loading()) {
        FOpen = Value;
        FOpenWhenLoaded = Value;
        return;
    }
    if (Value)
        InitPort();
    else
        DonePort();
}

void TCustomComPort::Loaded() {
    TBaseComponent::Loaded();
    if (!FOpenWhenLoaded) return;
    FOpenWhenLoaded = false;
    // Cleared so that FOpen reads true only once InitPort has succeeded.
    FOpen = false;
    try {
        InitPort();
    } catch (const std::exception& e) {
        FOpen = false;
        // An open that fails during loading is shown, not thrown, so the rest of loading goes on.
        ShowException(e);
    }
}

void TCustomComPort::ForcePortOpen() {
    // Takes effect only at the next Loaded, and only with AutoOpen.
    if (AutoOpen) FOpenWhenLoaded = true;
}

TBaseDispatcher* TCustomComPort::Dispatcher() {
    // Lazily opens the port on first use when AutoOpen allows it, so this call can throw whatever
    // InitPort throws. It returns null while loading, or when the port is closed and AutoOpen is
    // off. During shutdown the dispatcher still exists and is returned.
    if (!FDispatcher && !Loading() && FPortState != psOpen && AutoOpen) SetOpen(true);
    return FDispatcher.get();
}

TBaseDispatcher* TCustomComPort::ValidDispatcher() {
    TBaseDispatcher* d = Dispatcher();
    // Check is expected to raise secCommNotOpen here, so callers are not handed a null.
    if (!d) Check(secCommNotOpen);
    return d;
}

int32_t TCustomComPort::ProcessCommunications() {
    // While a close completes, nothing is dispatched and 0 is returned.
    if (ShuttingDown()) return 0;
    return Check(ValidDispatcher()->ProcessCommunications());
}

void TCustomComPort::ValidateComport() {
    if (FComNumber != 0) return;
    // A number already set is kept. Otherwise the prompt is used only when PromptForPort is on and
    // one is installed; a cancel (0) or no prompt gives secNoPortSelected.
    const TPortPrompt prompt = PromptForPort ? gPrompt.load() : nullptr;
    const uint16_t chosen = prompt ? prompt() : 0;
    if (chosen == 0) Check(secNoPortSelected);
    FComNumber = chosen;
}

std::unique_ptr<TBaseDispatcher> TCustomComPort::ActivateDeviceLayer() {
    // Only dlWin32 is served, by the POSIX dispatcher; any other layer is refused.
    if (FDeviceLayer != dlWin32) Check(secNullApi);
    return std::make_unique<TPosixDispatcher>(this);
}

int32_t TCustomComPort::InitializePort() {
    const std::string path = PortCatalog::FromSystem().PathOf(FComNumber);
    // A number the catalog does not know yields secBadId, which InitPort raises.
    if (path.empty()) return secBadId;
    FDispatcher->DeviceName = ComName(FComNumber) + " (" + path + ")";
    // For example, DTR on, RTS off and HWFlowBit(hwfUseRTS) (2) in the flow options give OptDtrOn
    // | OptRtsAuto.
    uint32_t options = (FDTR ? OptDtrOn : 0) | (FRTS ? OptRtsOn : 0);
    if (FHWFlowOptions & HWFlowBit(hwfUseDTR)) options |= OptDtrAuto;
    if (FHWFlowOptions & HWFlowBit(hwfUseRTS)) options |= OptRtsAuto;
    return FDispatcher->InitPort(path, static_cast<uint32_t>(FBaud), FParity, FDataBits, FStopBits, FInSize,
                                 FOutSize, options);
}

void TCustomComPort::InitPort() {
    try {
        // With tmOn the number is not validated, because the tmOn check just below fails anyway.
        if (TapiMode != tmOn) ValidateComport();
        FDispatcher = ActivateDeviceLayer();
        // No telephony on this platform: a port is never opened by it.
        if (TapiMode == tmOn) Check(secNotOpenedByTapi);
        int32_t result = InitializePort();
        // The remapping makes callers see secAlreadyOpen or secBadId instead of the raw system
        // codes.
        if (result == secAccessDenied) result = secAlreadyOpen;  // held by this or another program
        if (result == secFileNotFound || result == secPathNotFound) result = secBadId;
        if (result != 0) Check(result);
        // Set before ApplySettings, because UpdateHandlerFlag and the setters act on the
        // dispatcher only while the port is open.
        FPortState = psOpen;
        UpdateHandlerFlag();
        // Raised only around ApplySettings, and also cleared in the catch, so later setter calls
        // see it off.
        FForceSettings = true;
        ApplySettings();
        FForceSettings = false;
        FOpen = true;
        RegisterComPort(true);
        // Triggers saved by the last DonePort, or taken over by Assign, are restored once per
        // open.
        if (FTriggersSaved) {
            FTriggersSaved = false;
            FDispatcher->RestoreTriggers(FSavedTriggers);
        }
    } catch (...) {
        FForceSettings = false;
        FOpen = false;
        FPortState = psClosed;
        FDispatcher.reset();
        throw;
    }
    // Outside the try, so a throwing OnPortOpen handler does not undo an open that has succeeded.
    PortOpen();
}

void TCustomComPort::ApplySettings() {
    // Pushes every stored property through its setter onto the newly opened port; line speed,
    // framing and buffer sizes already went in through InitializePort.
    SetTracing(FTracing);
    SetLogging(FLogging);
    SetHWFlowOptions(FHWFlowOptions);
    SetSWFlowOptions(FSWFlowOptions);
    SetXOnChar(FXOnChar);
    SetXOffChar(FXOffChar);
    SetTriggerLength(FTriggerLength);
    SetDTR(FDTR);
    SetRTS(FRTS);
    SetUseEventWord(FUseEventWord);
    SetRS485Mode(FRS485Mode);
    SetThreadBoost(FThreadBoost);
}

void TCustomComPort::RegisterComPort(bool Enabling) {
    if (Enabling) {
        // A new window is created on each open. Messages aimed at an earlier one therefore reach a
        // detached window, and that window drops them.
        FWindow = std::make_shared<TNotifyWindow>(this);
        FDispatcher->RegisterWndTriggerHandler(FWindow.get());
        return;
    }
    // Makes a second call harmless, since the destructor calls this again after FinishClose.
    if (!FWindow) return;
    if (FDispatcher) FDispatcher->DeregisterWndTriggerHandler(FWindow.get());
    FWindow->Detach();
    FWindow.reset();
}

void TCustomComPort::DonePort() {
    // Does nothing unless the port is open, so repeated closes are harmless.
    if (FPortState != psOpen) return;
    SetTracing(tlDump);
    SetLogging(tlDump);
    // Set before PortClosing runs its handlers, so a SetOpen from them is deferred and does not
    // re-enter the close.
    FPortState = psShuttingDown;
    PortClosing();
    // Kept so the next InitPort can restore the same triggers.
    FDispatcher->SaveTriggers(FSavedTriggers);
    FTriggersSaved = true;
    // Closed from inside one of its own handlers, the dispatch thread
    // finishes the close; this side follows when that thread has ended, on
    // the user-interface thread (or on that thread when there is none).
    const int32_t lParam = static_cast<int32_t>(static_cast<uint32_t>(FDispatcher->PortIndex()) << 16);
    // The weak_ptr lets the notice lapse if the component, and with it the window, is gone by
    // then.
    FDispatcher->SetCloseFinished([w = std::weak_ptr<TNotifyWindow>(FWindow), lParam] {
        RunOnUiThread([w, lParam] {
            if (auto window = w.lock()) window->WindowProc(ClosePendingMsg, 0, lParam);
        });
    });
    FDispatcher->DonePort();
    // With no close pending, the close finishes here; otherwise ClosePendingMsg finishes it later,
    // and PortClose below runs while the state still reads psShuttingDown.
    if (!FDispatcher->ClosePending()) FinishClose();
    PortClose();
}

void TCustomComPort::FinishClose() {
    // Must come before the release, because RegisterComPort deregisters the window through
    // FDispatcher.
    RegisterComPort(false);
    TBaseDispatcher::Release(std::move(FDispatcher));
    FOpen = false;
    FPortState = psClosed;
}

void TCustomComPort::UpdateHandlerFlag() {
    // 1 tells the dispatcher that some trigger event is assigned, 2 that none is; while closed,
    // InitPort sends the flag after opening.
    if (FPortState == psOpen && FDispatcher) FDispatcher->UpdateHandlerFlags(AnyTriggerEvent() ? 1 : 2);
}

bool TCustomComPort::AnyTriggerEvent() const {
    return FOnTrigger || FOnTriggerAvail || FOnTriggerData || FOnTriggerStatus || FOnTriggerTimer ||
           FOnTriggerLineError || FOnTriggerModemStatus || FOnTriggerOutbuffFree || FOnTriggerOutbuffUsed ||
           FOnTriggerOutSent || FOnDeviceGone;
}

// Runs on the user-interface thread (without one, on the layer's). The port
// is looked up under the port list's lock and the handlers run after it is
// released. A handler may
// destroy the component: its window then says so, and nothing here touches
// the component any more.
void TCustomComPort::WindowProc(const TNotifyWindow& Window, uint32_t Msg, uint32_t wParam, int32_t lParam) {
    // Accepts only the trigger message range, the close-pending notice and the device-gone notice.
    if ((Msg < TriggerAvailMsg || Msg > TriggerStatusMsg) && Msg != ClosePendingMsg && Msg != DeviceGoneMsg) return;
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(lParam) >> 16);
    {
        std::lock_guard lock(PortList().Lock());
        const TBaseDispatcher* d = PortList().AtLocked(index);
        // Drops stale messages: the index is empty, belongs to another component, or holds a
        // dispatcher other than this port's current one, such as one from an earlier open. The
        // handlers below run after the lock is released.
        if (!d || d->Owner() != this || d != FDispatcher.get()) return;
    }
    try {
        if (Msg == ClosePendingMsg) {
            // Sent once the dispatch thread has finished the close.
            FinishClose();
            if (FReopenPending) {
                FReopenPending = false;
                // Carries out a SetOpen(true) asked for while the close was completing.
                InitPort();
            }
            return;
        }
        if (Msg == DeviceGoneMsg) {
            DeviceGone();
            return;
        }
        const uint16_t handle = static_cast<uint16_t>(wParam);
        Trigger(static_cast<uint16_t>(Msg), handle,
                Msg == TriggerAvailMsg ? handle : static_cast<uint16_t>(lParam & 0xFFFF));
        // OnTrigger may have destroyed the component; the window, kept alive by its caller, is
        // what reports it.
        if (Window.Attached()) RaiseTriggerEvent(Window, Msg, handle);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// The event of the message's own kind, after OnTrigger.
void TCustomComPort::RaiseTriggerEvent(const TNotifyWindow& Window, uint32_t Msg, uint16_t Handle) {
    // Avail, data and timer messages raise their own event; every other message is treated as a
    // status trigger.
    switch (Msg) {
    case TriggerAvailMsg:
        TriggerAvail(Handle);
        return;
    case TriggerDataMsg:
        TriggerData(Handle);
        return;
    case TriggerTimerMsg:
        TriggerTimer(Handle);
        return;
    }
    TriggerStatus(Handle);
    if (!Window.Attached()) return;  // destroyed by that handler
    switch (ClassifyStatusTrigger(Handle)) {
    case stModem:
        TriggerModemStatus();
        break;
    case stLine: {
        // Read into a local so the line error is fetched before LineBreak; the order in which
        // function arguments are evaluated is unspecified.
        const uint16_t error = LineError();
        TriggerLineError(error, LineBreak());
        break;
    }
    case stOutBuffFree:
        TriggerOutbuffFree();
        break;
    case stOutBuffUsed:
        TriggerOutbuffUsed();
        break;
    case stOutSent:
        TriggerOutSent();
        break;
    }
}


void TCustomComPort::Trigger(uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    Raise(FOnTrigger, *this, Msg, TriggerHandle, Data);
}
void TCustomComPort::TriggerAvail(uint16_t Count) { Raise(FOnTriggerAvail, *this, Count); }
void TCustomComPort::TriggerData(uint16_t TriggerHandle) { Raise(FOnTriggerData, *this, TriggerHandle); }
void TCustomComPort::TriggerStatus(uint16_t TriggerHandle) { Raise(FOnTriggerStatus, *this, TriggerHandle); }
void TCustomComPort::TriggerTimer(uint16_t TriggerHandle) { Raise(FOnTriggerTimer, *this, TriggerHandle); }
void TCustomComPort::TriggerLineError(uint16_t Error, bool LineBreak) {
    Raise(FOnTriggerLineError, *this, Error, LineBreak);
}
void TCustomComPort::TriggerModemStatus() { Raise(FOnTriggerModemStatus, *this); }
void TCustomComPort::TriggerOutbuffFree() { Raise(FOnTriggerOutbuffFree, *this); }
void TCustomComPort::TriggerOutbuffUsed() { Raise(FOnTriggerOutbuffUsed, *this); }
void TCustomComPort::TriggerOutSent() { Raise(FOnTriggerOutSent, *this); }
void TCustomComPort::DeviceGone() { Raise(FOnDeviceGone, *this); }

// Each event setter also refreshes the dispatcher's handler flag, so assigning or clearing a
// trigger event on an open port takes effect at once.
#define TCCOMM_EVENT_SETTER(Name, Type) \
    void TCustomComPort::Set##Name(Type E) { \
        F##Name = std::move(E);              \
        UpdateHandlerFlag();                 \
    }
TCCOMM_EVENT_SETTER(OnTrigger, TTriggerEvent)
TCCOMM_EVENT_SETTER(OnTriggerAvail, TTriggerAvailEvent)
TCCOMM_EVENT_SETTER(OnTriggerData, TTriggerHandleEvent)
TCCOMM_EVENT_SETTER(OnTriggerStatus, TTriggerHandleEvent)
TCCOMM_EVENT_SETTER(OnTriggerTimer, TTriggerHandleEvent)
TCCOMM_EVENT_SETTER(OnTriggerLineError, TTriggerLineErrorEvent)
TCCOMM_EVENT_SETTER(OnTriggerModemStatus, TNotifyEvent)
TCCOMM_EVENT_SETTER(OnTriggerOutbuffFree, TNotifyEvent)
TCCOMM_EVENT_SETTER(OnTriggerOutbuffUsed, TNotifyEvent)
TCCOMM_EVENT_SETTER(OnTriggerOutSent, TNotifyEvent)
TCCOMM_EVENT_SETTER(OnDeviceGone, TNotifyEvent)
#undef TCCOMM_EVENT_SETTER
