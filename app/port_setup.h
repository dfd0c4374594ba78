#pragma once
// A tool's port takes the PC line settings before it opens.
struct CommSettings;
class TCustomComPort;

// COM number, baud rate, data bits and stop bits from the decoded settings;
// parity code 0 none, 1 even, 2 odd (another code leaves the parity as it is).
void ApplyCommSettings(TCustomComPort& Port, const CommSettings& Settings);
