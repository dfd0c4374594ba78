#pragma once
// The model 'G' extension pages: poll stages 20-24 and 27-32 of the
// selected slot (alarm options and delays, analogue output tuning, SV
// control, PV gain and filter, output inverse bits, tuning mode, PID sets,
// CT ranges, remote limits, program start, options, event modes, output
// limits). Widget-free.
#include "monitor/monitor_state.h"
#include "monitor/panel_changes.h"

// The answer in RxWords of stage PollStage for PolledSlot; stages of the
// other pages change nothing.
PanelChanges DecodeModelGPage(MonitorState& S);

// A slot's status panel (StatusPl0-3), which shows a model 'G''s events,
// currents and remote input in its row: shown or hidden by its own
// controller's options as its page last read them, hidden for any other.
PanelChanges ShowStatusPanel(const MonitorState& S, int Slot);

// Captions of ATXLb by the tuning mode, and of PidSVLb before its PID set
// is known.
inline constexpr char CaptionAutoTuning[] = "Auto tuning";
inline constexpr char CaptionSelfTuning[] = "Self tuning";
inline constexpr char CaptionPidSv[] = "PID SV";
