#pragma once
// Finding a port component among a component's owned ones, and an open
// dispatcher by its device handle.
#include <cstdint>

#include "serial/base_dispatcher.h"

class TComponent;
class TCustomComPort;

// The first port component among Owner's owned components, searched depth
// first through theirs; nullptr when there is none or Owner is nullptr.
TCustomComPort* SearchComPort(TComponent* Owner);

// The dispatcher in the port list whose device handle is Handle and that
// Accepts; nullptr when none. A repeated look-up of the last hit skips the
// search.
TBaseDispatcher* FindDispatcherByHandle(int32_t Handle, bool (*Accepts)(const TBaseDispatcher*));

// The dispatcher of class D (or derived from it) whose device handle is Handle.
template <class D>
D* GetTComRecPtr(int32_t Handle) {
    return static_cast<D*>(FindDispatcherByHandle(
        Handle, [](const TBaseDispatcher* d) { return dynamic_cast<const D*>(d) != nullptr; }));
}
