#pragma once
// How a device slot's row and the front panel look when a slot connects,
// is selected, or is cleared. Widget-free; slot numbers outside 0-3 give
// no change.
#include <cstdint>
#include <string>

#include "monitor/panel_changes.h"

// The front panel's displays emptied, its lamps off and its output gauges
// hidden; ClearFrontPanel also hides the panels of a selected controller.
PanelChanges EmptyFrontPanel();
PanelChanges ClearFrontPanel();
PanelChanges ClearDeviceSlot(int Slot);
// The row of a slot the monitor stopped says why.
PanelChanges ShowSlotStopped(int Slot, const std::string& Why);
PanelChanges HighlightDevice(int Slot, bool On);
PanelChanges SetRunLed(int Slot, uint32_t Colour);
PanelChanges ShowDeviceConnection(int Slot, bool On);
