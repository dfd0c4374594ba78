#pragma once
// The texts that, typed into the hidden code field under the firmware
// version, switch service mode and the debug panel. Each comes from its
// environment variable (README), so that a site can choose its own; unset
// or empty, it is the controllers' usual one.
#include <string>

// TCCOMM_SERVICE_CODE, default "QXZ": service mode, the calibration pages.
std::string ServiceCode();
// TCCOMM_DEBUG_ON_CODE, default "trace up"; TCCOMM_DEBUG_OFF_CODE, default
// "trace low": the debug panel shown and hidden.
std::string DebugOnCode();
std::string DebugOffCode();
