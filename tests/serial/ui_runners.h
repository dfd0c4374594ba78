#pragma once
// Stand-ins for the user-interface thread in tests of the fake dispatcher,
// and a notification window that reads what it is told of.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui_runner.h"
#include "tests/serial/fake_dispatcher.h"

// Runs each piece of work on its own thread, the first after a delay, as a
// busy user-interface thread would.
class TLateRunner : public TUiRunner {
public:
    explicit TLateRunner(std::chrono::milliseconds Delay) : FDelay(Delay) { SetUiRunner(this); }
    ~TLateRunner() override {
        SetUiRunner(nullptr);
        for (auto& t : FThreads) t.join();
    }
    std::shared_ptr<TDelivery> Post(std::function<void()> Work) override {
        auto d = std::make_shared<TDelivery>();
        FThreads.emplace_back([d, Work = std::move(Work), delay = std::exchange(FDelay, {})] {
            std::this_thread::sleep_for(delay);
            if (d->Begin()) {
                Work();
                d->Finish();
            }
        });
        return d;
    }

private:
    std::chrono::milliseconds FDelay;
    std::vector<std::thread> FThreads;
};

// Holds work until the test runs it, on the test's own thread.
class TQueueRunner : public TUiRunner {
public:
    TQueueRunner() { SetUiRunner(this); }
    ~TQueueRunner() override { SetUiRunner(nullptr); }
    std::shared_ptr<TDelivery> Post(std::function<void()> Work) override {
        auto d = std::make_shared<TDelivery>();
        {
            std::lock_guard lock(FLock);
            FQueue.emplace_back(std::move(Work), d);
        }
        FChanged.notify_all();
        return d;
    }
    bool WaitQueued() {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return !FQueue.empty(); });
    }
    void RunAll() {
        std::vector<std::pair<std::function<void()>, std::shared_ptr<TDelivery>>> queue;
        {
            std::lock_guard lock(FLock);
            queue.swap(FQueue);
        }
        for (auto& [work, d] : queue) {
            if (!d->Begin()) continue;
            work();
            d->Finish();
        }
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::pair<std::function<void()>, std::shared_ptr<TDelivery>>> FQueue;
};

// The port's only notification window, served always, told of every byte;
// it reads as many bytes as each data-available message announces.
class ReadingWindow : public TTriggerWindow {
public:
    explicit ReadingWindow(TFakeDispatcher& D) : FD(D) {
        D.RegisterWndTriggerHandler(this);
        D.UpdateHandlerFlags(1);
        D.ChangeLengthTrigger(1);
    }
    ~ReadingWindow() override { FD.DeregisterWndTriggerHandler(this); }
    void WindowProc(uint32_t Msg, uint32_t Count, int32_t) override {
        uint8_t c;
        for (uint32_t i = 0; Msg == TriggerAvailMsg && i < Count && FD.GetChar(c) == 0; ++i)
            read.push_back(static_cast<char>(c));
    }
    std::string read;

private:
    TFakeDispatcher& FD;
};
