/*
 * Hands work to a user-interface runner and lets the sender wait through a shared TDelivery. Its
 * state, guarded by a mutex, goes Queued, Running, Done, or Queued, Dropped. Without a runner the
 * work runs synchronously.
 */
#include "platform/ui_runner.h"

#include <atomic>

namespace {
std::atomic<TUiRunner*> gRunner{nullptr};
}

bool TDelivery::Begin() {
    std::lock_guard lock(FLock);
    if (FState != State::Queued) return false;
    FState = State::Running;
    return true;
}

void TDelivery::Finish() {
    {
        std::lock_guard lock(FLock);
        FState = State::Done;
    }
    FChanged.notify_all();
}

bool TDelivery::WaitFor(std::chrono::milliseconds Limit) {
    std::unique_lock lock(FLock);
    // This is also true after a drop, so Ran() tells whether the work happened. False means Limit
    // passed first.
    return FChanged.wait_for(lock, Limit, [this] { return FState == State::Done || FState == State::Dropped; });
}

bool TDelivery::DropIfQueued() {
    {
        std::lock_guard lock(FLock);
        // Done and Dropped deliveries are left as they are, but still report true.
        if (FState == State::Running) return false;
        if (FState == State::Queued) FState = State::Dropped;
    }
    FChanged.notify_all();
    return true;
}

bool TDelivery::Ran() const {
    std::lock_guard lock(FLock);
    return FState == State::Done;
}

TUiRunner* UiRunner() { return gRunner.load(); }

void SetUiRunner(TUiRunner* Runner) { gRunner.store(Runner); }

std::shared_ptr<TDelivery> RunOnUiThread(std::function<void()> Work) {
    if (TUiRunner* runner = UiRunner()) return runner->Post(std::move(Work));
    auto delivery = std::make_shared<TDelivery>();
    // A fresh delivery is Queued, so Begin succeeds and the work finishes before the return.
    if (delivery->Begin()) {
        Work();
        delivery->Finish();
    }
    return delivery;
}
