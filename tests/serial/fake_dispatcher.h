#pragma once
// A dispatcher over an in-memory device and no threads: the test plays the
// dispatch thread by calling Pass().
#include <deque>
#include <string>
#include <vector>

#include "serial/base_dispatcher.h"

class TFakeDispatcher : public TBaseDispatcher {
public:
    TFakeDispatcher() : TBaseDispatcher(nullptr) {}
    ~TFakeDispatcher() override { DonePort(); }

    int32_t Open(uint32_t OutSize = 4096) { return InitPort("fake", 9600, 0, 8, 1, 4096, OutSize, 0x03); }

    // What arrives at the device from the line.
    void Arrive(const std::string& Bytes) { DeviceInput.insert(DeviceInput.end(), Bytes.begin(), Bytes.end()); }
    // One turn of the dispatch thread.
    void Pass() { DispatchPass(); }
    // What the output ring holds, taken as a device would take it.
    std::string Drain() {
        std::string out;
        for (auto s = PendingOutput(); !s.empty(); s = PendingOutput()) {
            out.append(s.begin(), s.end());
            OutputWritten(static_cast<uint32_t>(s.size()));
        }
        return out;
    }

    std::deque<uint8_t> DeviceInput;
    TLineState Device;
    int SetStateCalls = 0;
    std::vector<int> Escapes;
    int32_t OpenResult = 7;
    uint8_t Lines = 0;
    uint32_t ErrorBits = 0;
    uint32_t DeviceOutQueue = 0;
    bool DeviceOutStuck = false;
    // What the device still held for sending when its settings changed.
    std::vector<uint32_t> OutQueueAtChange;

protected:
    int32_t EscapeComFunction(int Func) override {
        Escapes.push_back(Func);
        return 0;
    }
    int32_t FlushCom(int Queue) override {
        if (Queue == 1)
            DeviceInput.clear();
        else
            ClearOutputRing();
        return 0;
    }
    uint32_t GetComError(TComStat& Stat) override {
        Stat.InQue = static_cast<uint32_t>(DeviceInput.size());
        const uint32_t bits = ErrorBits;
        ErrorBits = 0;
        return bits;
    }
    int32_t GetComState(TLineState& State) override {
        State = Device;
        return 0;
    }
    int32_t SetComState(const TLineState& State) override {
        Device = State;
        ++SetStateCalls;
        OutQueueAtChange.push_back(DeviceOutQueue);
        return 0;
    }
    int32_t ReadCom(uint8_t* Buf, uint32_t Size) override {
        uint32_t n = 0;
        for (; n < Size && !DeviceInput.empty(); ++n) {
            Buf[n] = DeviceInput.front();
            DeviceInput.pop_front();
        }
        return static_cast<int32_t>(n);
    }
    void StartOutput() override {}
    // The device sends one byte each time it is asked.
    uint32_t GetComOutQueue() override {
        const uint32_t held = DeviceOutQueue;
        if (DeviceOutQueue > 0 && !DeviceOutStuck) --DeviceOutQueue;
        return held;
    }
    int32_t SetupCom(uint32_t, uint32_t) override { return 0; }
    uint8_t GetComModemLines() override { return Lines; }
    int32_t OpenCom(const std::string&, uint32_t, uint32_t) override { return OpenResult; }
    int32_t CloseCom() override {
        FPortHandle = -1;
        return 0;
    }
    void StartDispatcher() override { FDispatcherRunning = true; }
    void StopDispatcher() override { FDispatcherRunning = false; }
    int32_t ProcessCommunications() override { return 0; }
};
