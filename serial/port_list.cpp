/*
 * Keeps a vector of dispatcher pointers in which nullptr marks a free slot. Add and Remove take
 * the lock themselves, while the ...Locked readers rely on the caller holding Lock().
 */
#include "serial/port_list.h"

int32_t TPortList::Add(TBaseDispatcher* Dispatcher) {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FSlots.size(); ++i) {
        if (!FSlots[i]) {
            FSlots[i] = Dispatcher;
            return static_cast<int32_t>(i);
        }
    }
    FSlots.push_back(Dispatcher);
    return static_cast<int32_t>(FSlots.size() - 1);
}

void TPortList::Remove(int32_t Index) {
    std::lock_guard lock(FLock);
    if (Index < 0 || static_cast<size_t>(Index) >= FSlots.size()) return;
    // Trailing empty slots are dropped, so CountLocked shrinks while earlier indices stay:
    // [A,null,C] after Remove(2) becomes [A].
    FSlots[Index] = nullptr;
    while (!FSlots.empty() && !FSlots.back()) FSlots.pop_back();
}

TBaseDispatcher* TPortList::AtLocked(int32_t Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FSlots.size()) return nullptr;
    return FSlots[Index];
}

TPortList& PortList() {
    static TPortList list;
    return list;
}
