#pragma once
// The serial port component that windows hold: the port's settings as
// properties, opening and closing through a dispatcher, and the trigger
// events raised on the user-interface thread. Every failure reaches the
// caller as an exception of the layer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/base_dispatcher.h"
#include "serial/com_port_events.h"
#include "serial/component.h"

enum TDeviceLayer { dlWin32, dlWinsock };
enum TParity { pNone, pOdd, pEven, pMark, pSpace };
enum THWFlowOptions { hwfUseDTR, hwfUseRTS, hwfRequireDSR, hwfRequireCTS };
enum TSWFlowOptions { swfNone, swfReceive, swfTransmit, swfBoth };
enum TTraceLogState { tlOff, tlOn, tlDump, tlAppend, tlClear, tlPause };
enum TTapiMode { tmNone, tmAuto, tmOn, tmOff };
enum TPortState { psClosed, psShuttingDown, psOpen };

// A set of THWFlowOptions, as the bit mask 1, 2, 4, 8.
using THWFlowOptionSet = uint32_t;
constexpr THWFlowOptionSet HWFlowBit(THWFlowOptions O) { return 1u << O; }

class TCustomComPort;

using TNotifyEvent = std::function<void(TCustomComPort& CP)>;
using TTriggerEvent = std::function<void(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data)>;
using TTriggerAvailEvent = std::function<void(TCustomComPort& CP, uint16_t Count)>;
using TTriggerHandleEvent = std::function<void(TCustomComPort& CP, uint16_t TriggerHandle)>;
using TTriggerLineErrorEvent = std::function<void(TCustomComPort& CP, uint16_t Error, bool LineBreak)>;

// Asks the user for a port when none is set; 0 when the user cancels.
using TPortPrompt = uint16_t (*)();
void SetPortPrompt(TPortPrompt Prompt);

// "COM" and the number.
std::string ComName(uint16_t Number);

class TCustomComPort : public TBaseComponent {
public:
    explicit TCustomComPort(TComponent* AOwner = nullptr);
    ~TCustomComPort() override;

    // Port life.
    TDeviceLayer DeviceLayer() const { return FDeviceLayer; }
    void SetDeviceLayer(TDeviceLayer Value);
    uint16_t ComNumber() const { return FComNumber; }
    void SetComNumber(uint16_t Value);
    bool Open() const { return FOpen; }
    void SetOpen(bool Value);
    // Readable from any thread. Without a user-interface runner the
    // handlers, and the end of a close asked for by one, run on the layer's
    // own threads: the component is then left alone by other threads until
    // PortState() reads psClosed.
    TPortState PortState() const { return FPortState.load(); }
    bool PromptForPort = true;
    bool AutoOpen = true;
    void Loaded() override;
    void ForcePortOpen();
    int32_t ProcessCommunications();
    TBaseDispatcher* Dispatcher();
    TBaseDispatcher* ValidDispatcher();

    // Line settings. On an open port each setter first lets every byte
    // queued so far (in the output ring and in the device) leave at the old
    // settings, then applies the new ones: a tool that changes the line in
    // the middle of a conversation queues its last frame with PutBlock and
    // then calls the setters. Only the first of several setters in a row
    // waits.
    int32_t Baud() const { return FBaud; }
    void SetBaud(int32_t Value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity Value);
    uint16_t DataBits() const { return FDataBits; }
    void SetDataBits(uint16_t Value);
    uint16_t StopBits() const { return FStopBits; }
    void SetStopBits(uint16_t Value);
    uint16_t InSize() const { return FInSize; }
    void SetInSize(uint16_t Value);
    uint16_t OutSize() const { return FOutSize; }
    void SetOutSize(uint16_t Value);

    // Modem lines and flow control.
    bool DTR() const { return FDTR; }
    void SetDTR(bool Value);
    bool RTS() const { return FRTS; }
    void SetRTS(bool Value);
    THWFlowOptionSet HWFlowOptions() const { return FHWFlowOptions; }
    void SetHWFlowOptions(THWFlowOptionSet Value);
    TSWFlowOptions SWFlowOptions() const { return FSWFlowOptions; }
    void SetSWFlowOptions(TSWFlowOptions Value);
    uint8_t XOnChar() const { return FXOnChar; }
    void SetXOnChar(uint8_t Value);
    uint8_t XOffChar() const { return FXOffChar; }
    void SetXOffChar(uint8_t Value);
    uint16_t BufferFull() const { return FBufferFull; }
    void SetBufferFull(uint16_t Value);
    uint16_t BufferResume() const { return FBufferResume; }
    void SetBufferResume(uint16_t Value);
    bool RS485Mode() const { return FRS485Mode; }
    void SetRS485Mode(bool Value);
    bool UseEventWord() const { return FUseEventWord; }
    void SetUseEventWord(bool Value);
    bool UseMSRShadow() const { return true; }
    virtual void SetUseMSRShadow(bool) {}
    uint16_t CommNotificationLevel = 10;
    TTapiMode TapiMode = tmAuto;
    void SetThreadBoost(uint8_t Value);
    int32_t Tag = 0;

    // Trace and dispatch log.
    TTraceLogState Tracing() const { return FTracing; }
    void SetTracing(TTraceLogState Value);
    uint32_t TraceSize() const { return FTraceSize; }
    void SetTraceSize(uint32_t Value);
    std::string TraceName = "SERIAL.TRC";
    bool TraceHex = true;
    bool TraceAllHex = false;
    TTraceLogState Logging() const { return FLogging; }
    void SetLogging(TTraceLogState Value);
    uint32_t LogSize() const { return FLogSize; }
    void SetLogSize(uint32_t Value);
    std::string LogName = "SERIAL.LOG";
    bool LogHex = true;
    bool LogAllHex = false;

    // Events, raised on the user-interface thread.
    TNotifyEvent OnPortClose, OnPortOpen;
    void SetOnTrigger(TTriggerEvent E);
    void SetOnTriggerAvail(TTriggerAvailEvent E);
    void SetOnTriggerData(TTriggerHandleEvent E);
    void SetOnTriggerStatus(TTriggerHandleEvent E);
    void SetOnTriggerTimer(TTriggerHandleEvent E);
    void SetOnTriggerLineError(TTriggerLineErrorEvent E);
    void SetOnTriggerModemStatus(TNotifyEvent E);
    void SetOnTriggerOutbuffFree(TNotifyEvent E);
    void SetOnTriggerOutbuffUsed(TNotifyEvent E);
    void SetOnTriggerOutSent(TNotifyEvent E);
    // The device behind the open port has gone (unplugged, switched off):
    // raised once; the port stays open until its owner closes it.
    void SetOnDeviceGone(TNotifyEvent E);

    // Triggers.
    uint16_t AddDataTrigger(const std::string& Data, bool IgnoreCase);
    uint16_t AddTimerTrigger();
    uint16_t AddStatusTrigger(uint16_t SType);
    void RemoveTrigger(uint16_t Handle);
    void RemoveAllTriggers();
    void SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate);
    void SetStatusTrigger(uint16_t Handle, uint16_t Value, bool Activate);
    uint16_t TriggerLength() const { return FTriggerLength; }
    void SetTriggerLength(uint16_t Value);

    // Input and output.
    bool CharReady();
    uint8_t PeekChar(uint16_t Count);
    uint8_t GetChar();
    void PeekBlock(uint8_t* Block, uint16_t Len);
    void GetBlock(uint8_t* Block, uint16_t Len);
    void PutChar(uint8_t C);
    void PutString(const std::string& S);
    int32_t PutBlock(const uint8_t* Block, uint16_t Len);
    void FlushInBuffer();
    void FlushOutBuffer();
    void SendBreak(uint16_t Ticks, bool Yield);
    void SetBreak(bool BreakOn);
    uint8_t ModemStatus();
    bool DSR();
    bool CTS();
    bool RI();
    bool DCD();
    bool DeltaDSR();
    bool DeltaCTS();
    bool DeltaRI();
    bool DeltaDCD();
    uint16_t LineError();
    bool LineBreak();
    uint32_t InBuffUsed();
    uint32_t InBuffFree();
    uint32_t OutBuffUsed();
    uint32_t OutBuffFree();
    int FlowState();
    uint16_t BaseAddress();
    void SetBaseAddress(uint16_t Value);

    // Trace and log operations.
    void InitTracing(uint32_t NumEntries);
    void DumpTrace(const std::string& FName, bool InHex);
    void AppendTrace(const std::string& FName, bool InHex);
    void ClearTracing();
    void AbortTracing();
    void AddTraceEntry(char CurEntry, char CurCh);
    void StartTracing();
    void StopTracing();
    void InitLogging(uint32_t Size);
    void DumpLog(const std::string& FName, bool InHex);
    void AppendLog(const std::string& FName, bool InHex);
    void ClearLogging();
    void AbortLogging();
    void StartLogging();
    void StopLogging();
    void AddStringToLog(const std::string& S);

protected:
    // Raise the events when assigned.
    virtual void Trigger(uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    virtual void TriggerAvail(uint16_t Count);
    virtual void TriggerData(uint16_t TriggerHandle);
    virtual void TriggerStatus(uint16_t TriggerHandle);
    virtual void TriggerTimer(uint16_t TriggerHandle);
    virtual void TriggerLineError(uint16_t Error, bool LineBreak);
    virtual void TriggerModemStatus();
    virtual void TriggerOutbuffFree();
    virtual void TriggerOutbuffUsed();
    virtual void TriggerOutSent();
    virtual void DeviceGone();
    virtual void PortOpen();
    virtual void PortClose();
    virtual void InitPort();
    virtual void DonePort();
    virtual std::unique_ptr<TBaseDispatcher> ActivateDeviceLayer();
    virtual void ValidateComport();
    void UpdateHandlerFlag();

private:
    class TNotifyWindow;
    friend class TNotifyWindow;

    int32_t Check(int32_t Code) const;
    bool ShuttingDown() const { return FPortState == psShuttingDown; }
    int32_t InitializePort();
    void RegisterComPort(bool Enabling);
    void ApplySettings();
    void ApplyFlow(bool Hardware);
    void ReapplyFlow();
    void FinishClose();
    void WindowProc(const TNotifyWindow& Window, uint32_t Msg, uint32_t wParam, int32_t lParam);
    void RaiseTriggerEvent(const TNotifyWindow& Window, uint32_t Msg, uint16_t Handle);
    bool AnyTriggerEvent() const;
    void SetTraceLog(TTraceLogState& State, TTraceLogState Value, bool Trace);

    TDeviceLayer FDeviceLayer = dlWin32;
    uint16_t FComNumber = 0;
    int32_t FBaud = 19200;
    TParity FParity = pNone;
    uint16_t FDataBits = 8;
    uint16_t FStopBits = 1;
    uint16_t FInSize = 4096;
    uint16_t FOutSize = 4096;
    bool FOpen = false;
    bool FDTR = true;
    bool FRTS = true;
    THWFlowOptionSet FHWFlowOptions = 0;
    TSWFlowOptions FSWFlowOptions = swfNone;
    uint8_t FXOnChar = 17;
    uint8_t FXOffChar = 19;
    uint16_t FBufferFull = 0;
    uint16_t FBufferResume = 0;
    TTraceLogState FTracing = tlOff;
    uint32_t FTraceSize = 10000;
    TTraceLogState FLogging = tlOff;
    uint32_t FLogSize = 10000;
    bool FUseEventWord = true;
    bool FRS485Mode = false;
    uint8_t FThreadBoost = 0;
    uint16_t FTriggerLength = 1;

    TTriggerEvent FOnTrigger;
    TTriggerAvailEvent FOnTriggerAvail;
    TTriggerHandleEvent FOnTriggerData, FOnTriggerStatus, FOnTriggerTimer;
    TTriggerLineErrorEvent FOnTriggerLineError;
    TNotifyEvent FOnTriggerModemStatus, FOnTriggerOutbuffFree, FOnTriggerOutbuffUsed, FOnTriggerOutSent;
    TNotifyEvent FOnDeviceGone;

    std::atomic<TPortState> FPortState{psClosed};
    std::unique_ptr<TBaseDispatcher> FDispatcher;
    std::shared_ptr<TNotifyWindow> FWindow;
    TTriggerSave FSavedTriggers;
    bool FTriggersSaved = false;
    bool FForceSettings = false;
    bool FOpenWhenLoaded = false;
    bool FReopenPending = false;

    // ---- Waiting for text, registered users, taking over another port's settings ----
public:
    // The waits poll the receive buffer while the port's trigger events are
    // held back; time-outs count ticks of 55 ms. PrepareWait before sending
    // a request keeps its answer for the wait that follows. Inside one of
    // the port's own trigger handlers a wait would never see what arrives
    // (the port reads the line only once the handler has returned): there
    // PrepareWait and the waits are refused with the layer's "Sequence
    // error" (-6009). A wait ends with nothing (0, false) when its
    // OnWaitChar handler, or what its yield ran, closed or destroyed the port.
    void PrepareWait();
    bool WaitForString(const std::string& S, int32_t Timeout, bool Yield, bool IgnoreCase);
    // S holds strings separated by SepChar: the number (from 1) of the one
    // that came first, 0 when none came in time.
    int WaitForMultiString(const std::string& S, int32_t Timeout, bool Yield, bool IgnoreCase, char SepChar);
    // One received character against S; Index counts the characters matched
    // so far and starts again at 0 after a whole match (true).
    bool CheckForString(uint16_t& Index, uint8_t C, const std::string& S, bool IgnoreCase);
    // Told of every character a wait takes.
    TWaitCharEvent OnWaitChar;

    // Users are told when the port has opened and closed, extended users also
    // when it is about to close; the last registered first. While the
    // component is being destroyed, deregistering does nothing.
    void RegisterUser(TTriggerWindow* Window);
    void RegisterUserEx(TTriggerWindow* Window);
    void RegisterUserCallback(TPortCallback Callback);
    void RegisterUserCallbackEx(TPortCallbackEx Callback);
    void DeregisterUser(TTriggerWindow* Window);
    void DeregisterUserCallback(TPortCallback Callback);
    void DeregisterUserCallbackEx(TPortCallbackEx Callback);

    // Takes Source's users, settings and basic trigger events, and its
    // triggers when it is open (restored at the next open); this port closes.
    void Assign(const TCustomComPort& Source);

protected:
    virtual void WaitChar(uint8_t C);
    virtual void PortClosing();

private:
    struct TUser {
        uint64_t Id = 0;
        TTriggerWindow* Window = nullptr;
        TPortCallback Callback;
        TPortCallbackEx CallbackEx;
        bool Extended = false;
    };
    void AddUser(TUser User);
    void NotifyUsers(TCallbackType Type);
    int WaitFor(const std::vector<std::string>& Strings, int32_t Timeout, bool Yield, bool IgnoreCase);
    // Whether the component behind Window is still there, and open.
    static bool Attached(const TNotifyWindow& Window);
    // Raises the sequence error inside one of the port's trigger handlers.
    void RefuseInHandler();

    std::vector<TUser> FUsers;
    uint64_t FNextUserId = 1;
    // Set by the destructor: the users keep their records for the closing
    // notifications it sends.
    bool FDestroying = false;
    // The dispatcher a PrepareWait held back, and whether it was held already.
    TBaseDispatcher* FWaitDispatcher = nullptr;
    bool FWaitWasBusy = false;
};

class TComPort : public TCustomComPort {
public:
    using TCustomComPort::TCustomComPort;
};
