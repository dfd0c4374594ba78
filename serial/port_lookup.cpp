#include "serial/port_lookup.h"

#include <mutex>

#include "serial/com_port.h"
#include "serial/port_list.h"

TCustomComPort* SearchComPort(TComponent* Owner) {
    if (!Owner) return nullptr;
    for (TComponent* c : Owner->Components()) {
        if (auto* port = dynamic_cast<TCustomComPort*>(c)) return port;
        if (TCustomComPort* port = SearchComPort(c)) return port;
    }
    return nullptr;
}

namespace {
// The last hit, guarded by the port list's lock. It is used only while the
// dispatcher still sits in its slot: one that has gone left the list under
// the same lock.
struct LastHit {
    int32_t Handle = -1;
    int32_t Index = -1;
    TBaseDispatcher* Dispatcher = nullptr;
} gLast;

bool Matches(const TBaseDispatcher* D, int32_t Handle, bool (*Accepts)(const TBaseDispatcher*)) {
    return D && D->PortHandle() == Handle && Accepts(D);
}
}  // namespace

TBaseDispatcher* FindDispatcherByHandle(int32_t Handle, bool (*Accepts)(const TBaseDispatcher*)) {
    TPortList& list = PortList();
    std::lock_guard lock(list.Lock());
    if (gLast.Handle == Handle && list.AtLocked(gLast.Index) == gLast.Dispatcher &&
        Matches(gLast.Dispatcher, Handle, Accepts))
        return gLast.Dispatcher;
    for (int32_t i = 0; i < list.CountLocked(); ++i) {
        TBaseDispatcher* d = list.AtLocked(i);
        if (Matches(d, Handle, Accepts)) {
            gLast = {Handle, i, d};
            return d;
        }
    }
    return nullptr;
}
