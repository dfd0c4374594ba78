/*
 * Appends records under one mutex, and each add wakes every waiter to recheck its count.
 */
#include "sim/request_log.h"

void RequestLog::Add(RequestRecord record) {
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
    }
    // Notified after unlocking, so a woken waiter can take the lock at once.
    added_.notify_all();
}

std::vector<RequestRecord> RequestLog::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

bool RequestLog::WaitFor(size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, limit, [&] { return records_.size() >= n; });
}
