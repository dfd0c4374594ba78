#pragma once
// A tool's port takes the PC line settings before it opens.
#include <cstdint>

#include "app/comm_settings.h"

class TCustomComPort;

// COM number, baud rate, data bits and stop bits from the decoded settings;
// parity code 0 none, 1 even, 2 odd (another code leaves the parity as it is).
void ApplyCommSettings(TCustomComPort& Port, const CommSettings& Settings);

// The line the port is set up for, in the framing Mode: what the line's
// discipline times its pauses by.
CommSettings LineOfPort(const TCustomComPort& Port, CommMode Mode);

// Bytes the port holds not yet handed to its owner; none while it is not open.
uint32_t UnreadOf(TCustomComPort& Port);
