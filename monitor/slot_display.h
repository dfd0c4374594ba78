#pragma once
// How a device slot's row and the front panel look when a slot connects,
// is selected, or is cleared. Widget-free; slot numbers outside 0-3 give
// no change.
#include <cstdint>

#include "monitor/panel_changes.h"

PanelChanges ClearFrontPanel();
PanelChanges ClearDeviceSlot(int Slot);
PanelChanges HighlightDevice(int Slot, bool On);
PanelChanges SetRunLed(int Slot, uint32_t Colour);
PanelChanges ShowDeviceConnection(int Slot, bool On);
