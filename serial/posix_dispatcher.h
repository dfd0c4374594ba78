#pragma once
// The dispatcher on a POSIX terminal device, with its three worker threads:
// line events (poll on the device and a wake-up; the pass that moves the
// bytes into the receive ring and runs the trigger checks runs at once on
// this thread when data comes), dispatch (the same pass at least every
// 50 ms, for the timers) and output (writes the output ring without
// blocking, when a block could not be written at once as it was queued).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/auto_event.h"
#include "platform/event_fd.h"
#include "platform/serial_device.h"
#include "serial/base_dispatcher.h"

class TPosixDispatcher : public TBaseDispatcher {
public:
    explicit TPosixDispatcher(TComponent* AOwner);
    // Closes the port if it is open and joins every thread.
    ~TPosixDispatcher() override;

    int32_t ProcessCommunications() override;
    bool OnDispatchThread() const override { return FDispThreadId.load() == std::this_thread::get_id(); }

protected:
    int32_t EscapeComFunction(int Func) override;
    int32_t FlushCom(int Queue) override;
    uint32_t GetComError(TComStat& Stat) override;
    int32_t GetComState(TLineState& State) override;
    int32_t SetComState(const TLineState& State) override;
    int32_t ReadCom(uint8_t* Buf, uint32_t Size) override;
    void StartOutput() override;
    uint32_t GetComOutQueue() override;
    int32_t SetupCom(uint32_t InSize, uint32_t OutSize) override;
    uint8_t GetComModemLines() override;
    int32_t OpenCom(const std::string& Name, uint32_t InQueue, uint32_t OutQueue) override;
    int32_t CloseCom() override;
    void StartDispatcher() override;
    // Joins the threads (all but the calling one) and closes the device.
    void StopDispatcher() override;

private:
    void ComThread();
    void DispThread();
    void OutThread();
    bool WriteLocked();
    bool ExclusivePass();
    void AskThreadsToStop();
    void ThreadGone(bool Dispatch);

    SerialDevice FDevice;
    TLineState FLastState;
    LineErrorCounts FLastCounts;

    EventFd FComWake;
    EventFd FOutWake;
    AutoEvent FGeneral;
    std::mutex FPassLock;
    std::condition_variable FPassFree;
    bool FPassBusy = false;
    std::atomic<std::thread::id> FPassOwner{};

    // Held while a stretch of output is written, so a flush never clears
    // the ring under a write.
    std::mutex FWriteLock;
    std::mutex FStopLock;
    std::thread FComThread;
    std::thread FDispThread;
    std::thread FOutThread;
    std::atomic<std::thread::id> FDispThreadId{};
};
