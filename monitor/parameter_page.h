#pragma once
// The parameter page of the selected slot: the answers of poll stages 15-19
// (every model) and 20-24, 27-32 (model 'G', model_g_pages.h) turned into
// the page's controls, the parameter mirror and the slot's values.
// Widget-free.
#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

// The answer in RxWords of stage PollStage for PolledSlot; other stages
// change nothing. Reads the decimal point chosen for a model 'C' (Pointer),
// the length of HeatCoolX and the hidden code field (PassEdit).
PanelChanges DecodeParameterPage(MonitorState& S, const PanelReader& Panel);

// The caption of FWVersion for a firmware version word: 0x0140 is "1.40".
std::string FirmwareCaption(uint16_t Version);
