#pragma once
// The per-port engine under the port component: receive and output rings,
// line settings, modem and line status, and the trigger lists. It reaches
// the device only through its device operations, which a platform
// dispatcher supplies together with the worker threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "serial/dispatch_log.h"
#include "serial/line_state.h"
#include "serial/trace_recorder.h"
#include "serial/triggers.h"

class TComponent;

constexpr uint32_t InRingSize = 8192;

class TBaseDispatcher {
public:
    explicit TBaseDispatcher(TComponent* AOwner);
    // A platform dispatcher closes its port and joins its threads in its own
    // destructor; this one only gives back the port-list slot.
    virtual ~TBaseDispatcher();
    TBaseDispatcher(const TBaseDispatcher&) = delete;
    TBaseDispatcher& operator=(const TBaseDispatcher&) = delete;

    TComponent* Owner() const { return FOwner; }
    int32_t PortIndex() const { return FPortIndex; }
    int32_t PortHandle() const { return FPortHandle.load(); }
    // The name the owner gives the device (for the dispatch log).
    std::string DeviceName;

    // Port life. A port opens with nothing to read: input that reached the
    // device while it was closed is dropped.
    int32_t InitPort(const std::string& PortName, uint32_t Baud, uint32_t Parity, uint32_t DataBits,
                     uint32_t StopBits, uint32_t InSize, uint32_t OutSize, uint32_t Options);
    // From inside one of this port's handlers the device is let go at once
    // and the dispatch thread finishes the close when the handler returns.
    void DonePort();
    // Run by the dispatch thread as its last act after a close that a
    // handler asked for.
    void SetCloseFinished(std::function<void()> Done);
    // Frees D now, or, when the calling thread runs one of D's handlers or
    // is D's dispatch thread, once that thread has ended (closing the port
    // first if it is still open).
    static void Release(std::unique_ptr<TBaseDispatcher> D);

    // Line settings. Keep-values: Baud 0, Parity 5, DataBits 9, StopBits 3.
    // A change first lets every byte already queued (output ring and the
    // device's own queue) leave at the old settings; see WaitTxSent.
    int32_t SetLine(uint32_t Baud, uint32_t Parity, uint32_t DataBits, uint32_t StopBits);
    void GetLine(uint32_t& Baud, uint32_t& Parity, uint32_t& DataBits, uint32_t& StopBits);
    int32_t ChangeBaud(uint32_t Baud) { return SetLine(Baud, 5, 9, 3); }

    // Output.
    int32_t PutBlock(const uint8_t* Block, uint32_t Len);
    int32_t PutChar(uint8_t C) { return PutBlock(&C, 1); }
    int32_t PutString(const std::string& S);
    uint32_t OutBuffUsed();
    uint32_t OutBuffFree();
    int32_t FlushOutBuffer();

    // Input. A handler of a data notification reads through its own offset,
    // so every handler of one notification sees the same bytes; any other
    // reader takes bytes for good, after what the handlers have been given.
    int32_t GetChar(uint8_t& C);
    int32_t PeekChar(uint8_t& C, uint32_t Index);
    int32_t GetBlock(uint8_t* Block, uint32_t Len);
    int32_t PeekBlock(uint8_t* Block, uint32_t Len);
    bool CharReady();
    uint32_t InBuffUsed();
    uint32_t InBuffFree();
    int32_t FlushInBuffer();
    void BufferSizes(uint32_t& InSize, uint32_t& OutSize) const;

    // Modem lines and status.
    int32_t SetModem(bool DTR, bool RTS);
    int32_t SetDtr(bool On);
    int32_t SetRts(bool On);
    uint8_t GetModemStatus() { return ModemStatusPrim(0xF0); }
    bool CheckCTS() { return ModemStatusPrim(0xFE) & ModemCTS; }
    bool CheckDSR() { return ModemStatusPrim(0xFD) & ModemDSR; }
    bool CheckRI() { return ModemStatusPrim(0xFB) & ModemRI; }
    bool CheckDCD() { return ModemStatusPrim(0xF7) & ModemDCD; }
    bool CheckChangedCTS() { return ModemStatusPrim(0xFE) & ModemDeltaCTS; }
    bool CheckChangedDSR() { return ModemStatusPrim(0xFD) & ModemDeltaDSR; }
    bool CheckChangedRI() { return ModemStatusPrim(0xFB) & ModemDeltaRI; }
    bool CheckChangedDCD() { return ModemStatusPrim(0xF7) & ModemDeltaDCD; }
    uint32_t GetLineError();
    bool CheckLineBreak();
    void RefreshStatus();

    // Break.
    int32_t SendBreak(uint32_t Ticks, bool Yield);
    int32_t SetBreak(bool On);

    // Flow control.
    int32_t HWFlowOptions(uint32_t BufferFull, uint32_t BufferResume, uint32_t Options);
    int HWFlowState();
    int32_t SWFlowEnable(uint32_t BufferFull, uint32_t BufferResume, uint32_t Options);
    int32_t SWFlowDisable();
    int SWFlowState();
    int32_t SWFlowChars(uint8_t OnChar, uint8_t OffChar);
    int32_t GetFlowOptions(uint32_t& HWOpts, uint32_t& SWOpts, uint32_t& BufferFull, uint32_t& BufferResume,
                           uint8_t& OnChar, uint8_t& OffChar);

    // Options, user pointers, RS-485.
    void OptionsOn(uint32_t Flags);
    void OptionsOff(uint32_t Flags);
    bool OptionsAreOn(uint32_t Flags);
    int32_t SetDataPointer(void* P, uint32_t Index);
    int32_t GetDataPointer(void*& P, uint32_t Index);
    void SetRS485Mode(bool On);
    void SetBaseAddress(uint16_t Address);
    uint16_t GetBaseAddress();
    void SetEventBusy(bool& WasOn, bool SetOn);
    bool EventBusy();
    bool ClosePending() const { return FClosePending.load(); }
    // True on the thread that runs one of this port's trigger handlers now.
    bool InHandler() const { return FHandlerThread.load() == std::this_thread::get_id(); }
    // True on this port's dispatch thread.
    virtual bool OnDispatchThread() const { return false; }

    // Triggers (triggers.cpp).
    int32_t AddTimerTrigger();
    int32_t SetTimerTrigger(uint32_t Handle, int64_t Ticks, bool Activate);
    int32_t ExtendTimer(uint32_t Handle, int64_t Ticks);
    int32_t TimerTicksRemaining(uint32_t Handle, int64_t& Remaining);
    int32_t AddDataTriggerLen(const uint8_t* Pattern, bool IgnoreCase, uint32_t Len);
    int32_t AddDataTrigger(const char* Pattern, bool IgnoreCase);
    int32_t AddStatusTrigger(uint32_t SType);
    int32_t SetStatusTrigger(uint32_t Handle, uint32_t Value, bool Activate);
    int32_t RemoveTrigger(uint32_t Handle);
    void ChangeLengthTrigger(uint32_t Length);
    uint32_t LengthTrigger();
    void RemoveAllTriggers();
    void SaveTriggers(TTriggerSave& Save);
    void RestoreTriggers(const TTriggerSave& Save);
    static void ClearSaveBuffers(TTriggerSave& Save);
    void ResetStatusHits();
    void ResetDataTriggers();

    // Trigger handlers (notify.cpp).
    void RegisterWndTriggerHandler(TTriggerWindow* Window);
    void RegisterProcTriggerHandler(TTriggerProc Proc);
    void RegisterEventTriggerHandler(TTriggerMethod Method);
    void RegisterSyncEventTriggerHandler(TTriggerMethod Method);
    void DeregisterWndTriggerHandler(TTriggerWindow* Window);
    void DeregisterProcTriggerHandler(TTriggerProc Proc);
    void DeregisterEventTriggerHandler(TTriggerMethod Method);
    virtual void UpdateHandlerFlags(int FlagUpdate);

    // Trigger checks, run by the pass (notify.cpp).
    bool SendNotify(uint32_t Msg, uint32_t TriggerHandle, uint32_t Data);
    bool CheckTimerTriggers();
    bool CheckStatusTriggers();
    bool CheckReceiveTriggers();
    // One turn of the dispatch thread: what the device holds into the
    // receive ring, then the status, receive and timer checks. False when
    // the ring filled up before the device was empty.
    bool DispatchPass();

    // Trace and dispatch log (dispatcher_trace.cpp).
    int32_t InitTracing(uint32_t NumEntries);
    void AddTraceEntry(char Kind, uint8_t C);
    void StartTracing();
    void StopTracing();
    int32_t ClearTracing();
    void AbortTracing();
    int32_t DumpTrace(const std::string& FName, bool InHex, bool AllHex);
    int32_t AppendTrace(const std::string& FName, bool InHex, bool AllHex);
    void InitDispatchLogging(uint32_t Size);
    void StartDispatchLogging();
    void StopDispatchLogging();
    void ClearDispatchLogging();
    void AbortDispatchLogging();
    void AddDispatchEntry(TDispatchType Type, TDispatchSubType SubType, uint32_t Data,
                          std::span<const uint8_t> Extra = {});
    void AddStringToLog(const std::string& S);
    int32_t DumpDispatchLog(const std::string& FName, bool InHex, bool AllHex);
    int32_t AppendDispatchLog(const std::string& FName, bool InHex, bool AllHex);

    // Platform operations.
    virtual int32_t ProcessCommunications() = 0;
    virtual void SetThreadBoost(uint8_t Boost);
    int ThreadCount() const { return FThreadCount.load(); }
    bool DispatcherRunning() const { return FDispatcherRunning.load(); }

protected:
    // Device operations.
    virtual int32_t EscapeComFunction(int Func) = 0;
    // Purges the output side (Queue 0) or the input side (Queue 1) of the device.
    virtual int32_t FlushCom(int Queue) = 0;
    // The device's error bits; fills the hold flags and the input count.
    virtual uint32_t GetComError(TComStat& Stat) = 0;
    virtual int32_t GetComState(TLineState& State) = 0;
    virtual int32_t SetComState(const TLineState& State) = 0;
    // Reads up to Size bytes that the device holds; never blocks.
    virtual int32_t ReadCom(uint8_t* Buf, uint32_t Size) = 0;
    // New bytes wait in the output ring.
    virtual void StartOutput() = 0;
    // Bytes the device has taken that have not left it yet.
    virtual uint32_t GetComOutQueue() = 0;
    virtual int32_t SetupCom(uint32_t InSize, uint32_t OutSize) = 0;
    // Current modem lines in the high nibble.
    virtual uint8_t GetComModemLines() = 0;
    // Opens the device: a handle, or a negative code.
    virtual int32_t OpenCom(const std::string& Name, uint32_t InQueue, uint32_t OutQueue) = 0;
    virtual int32_t CloseCom() = 0;
    virtual void StartDispatcher() = 0;
    // Stops whatever threads run; harmless when none do.
    virtual void StopDispatcher() = 0;
    // Final release of a closed port: stops the threads, frees the rings.
    virtual void DonePortPrim();

    // For the platform's threads. False when the ring filled up before the
    // device was empty.
    bool ExtractData();
    // Takes the next stretch of queued output (contiguous, oldest first);
    // empty when nothing waits.
    std::span<const uint8_t> PendingOutput();
    void OutputWritten(uint32_t Count);
    bool OutputWaiting();
    void ClearOutputRing();
    bool InRingFull();
    // The device has gone: the handlers are told once, by the next pass that
    // may deliver.
    void DeviceGone() { FDeviceGone = true; }
    // The dispatch thread's last acts after a close asked for by a handler.
    void CloseFinished();
    // A dispatcher handed over by Release, to be freed by its dispatch
    // thread as that thread ends.
    std::unique_ptr<TBaseDispatcher> TakeSelf() { return std::move(FSelf); }

    std::atomic<bool> FKillThreads{false};
    std::atomic<bool> FClosePending{false};
    std::atomic<bool> FDonePrimPending{false};
    std::atomic<bool> FDispatcherRunning{false};
    std::atomic<int> FThreadCount{0};
    std::atomic<int32_t> FPortHandle{-1};
    uint8_t FThreadBoost = 0;
    std::mutex FDataSection;

private:
    uint8_t ModemStatusPrim(uint8_t KeepMask);
    uint8_t UpdateModemChangeBitsLocked();
    bool StatusWatchedLocked() const;
    void RunStatusChecks();
    int32_t SetDtrLocked(bool On);
    int32_t SetRtsLocked(bool On);
    int32_t SetCommStateFix(TLineState& State);
    void WaitTxSent();
    void RefreshStatusLocked();
    uint32_t InCountLocked() const;
    uint32_t OutCountLocked() const;
    uint32_t ReadOffsetLocked() const;
    uint32_t ReadableLocked() const;
    void TakeLocked(uint32_t Len);
    void CopyFromRing(uint8_t* Block, uint64_t From, uint32_t Len) const;
    uint32_t CharTimeUs();
    bool CheckFlowArgs(uint32_t BufferFull, uint32_t BufferResume) const;
    void ReleaseRings();
    void TraceBytes(char Kind, const uint8_t* Bytes, uint32_t Len);
    template <class Change>
    auto WithRecorders(Change C);
    uint32_t GetTriggerHandleLocked();
    bool HandleInUseLocked(uint32_t Handle) const;
    int32_t FindTriggerFromHandleLocked(uint32_t Handle, bool Delete, TTriggerType& Type, void*& Trigger);
    template <class Record>
    Record* FindTriggerLocked(uint32_t Handle, TTriggerType Kind);
    void LogTriggerValueLocked(TDispatchSubType SubType, uint32_t Handle, int32_t Value);
    void UpdateHandlerFlagsLocked(int FlagUpdate);
    void PurgeDeletedHandlersLocked();
    bool DeliverToHandlers(uint32_t Msg, uint32_t TriggerHandle, int32_t lParam);
    template <class Call>
    void RunHandler(Call C);
    bool AfterHandler();
    uint32_t GetDispatchTime() const;

    TComponent* FOwner;
    int32_t FPortIndex;
    std::atomic<std::thread::id> FHandlerThread{};
    // Set by whoever closes from a handler, run by the dispatch thread.
    std::function<void()> FCloseFinished;
    std::unique_ptr<TBaseDispatcher> FSelf;
    // Bytes were handed to the device since the line settings last changed.
    std::atomic<bool> FHandedOver{false};
    // The device has gone, and whether the handlers were told (the pass only).
    std::atomic<bool> FDeviceGone{false};
    bool FDeviceGoneTold = false;

    // Guarded by FDataSection.
    uint32_t FLineErrors = 0;
    uint32_t FInQueueSize = 0;
    uint32_t FOutQueueSize = 0;
    uint8_t FModemStatus = 0;
    TComStat FComStatus;
    TLineState FLineState;
    uint32_t FLastBaud = 0;
    uint32_t FOptionFlags = 0;
    bool FDTRState = false;
    bool FDTRAuto = false;
    bool FRTSState = false;
    bool FRTSAuto = false;
    bool FRS485Mode = false;
    uint16_t FBaseAddress = 0;
    bool FEventBusy = false;
    bool FHandlersDeleted = false;
    bool FServiceNeeded = false;
    bool FWindowAlways = false;
    bool FOutSent = false;
    bool FStatusHit = false;
    uint32_t FLengthTrigger = 0;
    uint32_t FTriggerCounter = 1;
    // The highest handle that a restored trigger holds.
    uint32_t FRestoredTop = 0;
    std::vector<TTimerTrigger> FTimerTriggers;
    std::vector<TDataTrigger> FDataTriggers;
    std::vector<TStatusTrigger> FStatusTriggers;
    std::vector<TWndHandler> FWndHandlers;
    std::vector<TProcHandler> FProcHandlers;
    std::vector<TEventHandler> FEventHandlers;
    void* FDataPointers[3] = {nullptr, nullptr, nullptr};
    TTraceRecorder FTrace;
    TDispatchLog FLog;
    // Whether the trace and the log are on, readable without the lock.
    std::atomic<bool> FTraceOn{false};
    std::atomic<bool> FLogOn{false};
    int64_t FTimeBase = 0;

    // Guarded by FInputSection. The receive ring counts the bytes ever put
    // in and taken out since the open: their difference is the fill, and
    // each modulo the ring's size is the head and the tail.
    std::mutex FInputSection;
    std::vector<uint8_t> FInRing;
    uint64_t FInWritten = 0;
    uint64_t FInTaken = 0;
    bool FNotifyReading = false;
    uint32_t FReadOffset = 0;
    uint32_t FMaxReadOffset = 0;
    // Receive-trigger scan state, counted like the ring (the pass only).
    uint64_t FScanned = 0;
    uint64_t FLastAvail = 0;

    // Guarded by FOutputSection.
    std::mutex FOutputSection;
    std::vector<uint8_t> FOutRing;
    uint32_t FOutHead = 0;
    uint32_t FOutTail = 0;
    bool FOutRingFull = false;
};
