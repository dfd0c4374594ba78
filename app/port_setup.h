#pragma once
// A tool's port takes the PC line settings before it opens.
#include <cstdint>
#include <functional>

#include "app/comm_settings.h"

class LineDiscipline;
class TCustomComPort;

// COM number, baud rate, data bits and stop bits from the decoded settings;
// parity code 0 none, 1 even, 2 odd (another code leaves the parity as it is).
void ApplyCommSettings(TCustomComPort& Port, const CommSettings& Settings);

// Bytes the port holds not yet handed to its owner; none while it is not open.
uint32_t UnreadOf(TCustomComPort& Port);

// What the gate of Port reads off it before each request: Line takes the
// line Port is set up for (its speed may change between requests), framed
// as Settings say, and the bytes Port holds unread come back.
std::function<uint32_t()> UnreadOnLine(TCustomComPort& Port, LineDiscipline& Line, const CommSettings& Settings);
