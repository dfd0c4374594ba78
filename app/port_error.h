#pragma once
// The serial layer's failures on a tool's port, shown with the port named by
// its COM number and its device: "COM3 (/dev/ttyUSB0): <the layer's message>".
#include <exception>

struct LinkState;

void ShowPortError(const LinkState& State, int ComPort, const std::exception& Error);
