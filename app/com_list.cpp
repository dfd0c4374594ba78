/*
 * Copies each catalog port numbered 1 to MaxComPort, with its path, into the shared state; other
 * entries are left as they were.
 */
#include "app/com_list.h"

#include "platform/port_catalog.h"

void FillComList(LinkState& State, const PortCatalog& Catalog) {
    for (const PortEntry& port : Catalog.Ports()) {
        if (port.Number < 1 || port.Number > MaxComPort) continue;
        State.ComPresent[port.Number] = true;
        State.ComPath[port.Number] = port.Path;
    }
}
