/*
 * Grants the serial line to one tool at a time, recording the holder only after its port has
 * opened and clearing the holder only when the tool that asks holds it.
 */
#include "app/link_arbiter.h"

#include "serial/com_port.h"

bool LinkArbiter::OpenFor(int Id, TCustomComPort& Port) {
    if (!Admits(Id)) return false;
    Port.SetOpen(true);
    owner_ = Id;
    return true;
}

void LinkArbiter::CloseFor(int Id, TCustomComPort& Port) {
    // The line is given back even when the close raises.
    struct ReleaseOnExit {
        LinkArbiter& a;
        int id;
        ~ReleaseOnExit() { a.Release(id); }
    } release{*this, Id};
    Port.SetOpen(false);
}

void LinkArbiter::Release(int Id) {
    if (owner_ == Id) owner_ = OwnerFree;
}
