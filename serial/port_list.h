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
    std::mutex& Lock() { return FLock; }

private:
    mutable std::mutex FLock;
    std::vector<TBaseDispatcher*> FSlots;
};

TPortList& PortList();
