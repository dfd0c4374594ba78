#pragma once
// The parameter page of the selected slot: the answers of poll stages 15-19
// (every model) and 20-24, 27-32 (model 'G', model_g_pages.h) turned into
// the page's controls, the parameter mirror and the slot's values.
// Widget-free.
#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

// The answer in RxWords of stage PollStage for PolledSlot; other stages
// change nothing. Reads the length of HeatCoolX and the hidden code field
// (PassEdit).
PanelChanges DecodeParameterPage(MonitorState& S, const PanelReader& Panel);

// The selected controller's page has been read whole since it was selected
// (a locked model 'C' has none to read: its locked layout is all it shows),
// so that what the page shows, and what a write from it is built from, is
// that controller's own.
bool PageRead(const MonitorState& S);

// The caption of FWVersion for a firmware version word: 0x0140 is "1.40";
// without one, before the version is known.
std::string FirmwareCaption(uint16_t Version);
std::string FirmwareCaption();
