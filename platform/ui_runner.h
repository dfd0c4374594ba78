#pragma once
// How the dispatch thread gets work done on the user-interface thread and
// waits for it: the stand-in for a hidden window fed by a blocking send.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// One piece of work handed to the user-interface thread.
class TDelivery {
public:
    // User-interface side: false when the work was dropped and must not run.
    bool Begin();
    void Finish();
    // Sender side: true once the work has run or was dropped.
    bool WaitFor(std::chrono::milliseconds Limit);
    // Drops the work if it has not started; false while it runs.
    bool DropIfQueued();
    bool Ran() const;

private:
    enum class State { Queued, Running, Done, Dropped };
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    State FState = State::Queued;
};

class TUiRunner {
public:
    virtual ~TUiRunner() = default;
    // Queues Work for the user-interface thread, in order; the work runs
    // inside Begin()/Finish() of the returned delivery.
    virtual std::shared_ptr<TDelivery> Post(std::function<void()> Work) = 0;
};

// The runner of this process; nullptr runs work at once on the caller's thread.
TUiRunner* UiRunner();
void SetUiRunner(TUiRunner* Runner);

// Posts Work through the process's runner, or runs it at once without one.
std::shared_ptr<TDelivery> RunOnUiThread(std::function<void()> Work);
