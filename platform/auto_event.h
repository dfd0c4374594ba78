#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// An auto-reset event: Wait returns true and clears it when it was set.
class AutoEvent {
public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    bool Wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        const bool got = changed_.wait_for(lock, limit, [this] { return set_; });
        set_ = false;
        return got;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};
