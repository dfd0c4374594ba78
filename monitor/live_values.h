#pragma once
// The live values of the running slots: the answers of the monitor stages
// 2-10 turned into each slot's values and shown in its row and, for the
// selected slot, on the front panel. Widget-free.
#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

struct LiveOutcome {
    PanelChanges Changes;
    // The password dialog is to be shown for PasswordRegister: the user
    // chose a model 'C' security level that needs a key.
    bool AskPassword = false;
};

// The answer in RxWords of stage PollStage for PolledSlot; nothing when that
// slot no longer runs.
LiveOutcome DecodeMonitorValues(MonitorState& S);

// The display steps, for a slot's row and, when it is selected, the front panel.
PanelChanges ShowPvSv(MonitorState& S, int Slot);
PanelChanges ShowOutputsAndAlarms(const MonitorState& S, int Slot);
PanelChanges ShowStatusLeds(const MonitorState& S, int Slot);

// The PV text of a sensor status word; empty for a code without a text.
const char* SensorStatusText(uint16_t Status);
// A model 'A' status byte in the common layout.
uint8_t CommonStatusLayout(uint8_t ModelAStatus);
