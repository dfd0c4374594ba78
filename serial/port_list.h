#pragma once
// The list of open ports' dispatchers, under its own lock. A new
// dispatcher takes the lowest empty slot, so live indices never change.
#include <cstdint>
#include <mutex>
#include <vector>

class TBaseDispatcher;

class TPortList {
public:
    int32_t Add(TBaseDispatcher* Dispatcher);
    void Remove(int32_t Index);
    // The dispatcher at Index, or nullptr; the caller holds the lock.
    TBaseDispatcher* AtLocked(int32_t Index) const;
    // The number of slots, empty ones included; the caller holds the lock.
    int32_t CountLocked() const { return static_cast<int32_t>(FSlots.size()); }
    std::mutex& Lock() { return FLock; }

private:
    mutable std::mutex FLock;
    std::vector<TBaseDispatcher*> FSlots;
};

TPortList& PortList();
