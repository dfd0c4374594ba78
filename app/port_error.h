#pragma once
// The serial layer's failures on a tool's port, and the loss of the device
// behind it, told with the port named by its COM number and its device:
// "COM3 (/dev/ttyUSB0): <the layer's message>". A port in use names the
// other program that holds it, when the device's lock shows one.
#include <exception>
#include <string>

struct LinkState;

std::string PortErrorText(const LinkState& State, int ComPort, const std::exception& Error);
void ShowPortError(const LinkState& State, int ComPort, const std::exception& Error);

// The device behind the tool's open port has gone.
std::string PortGoneText(const LinkState& State, int ComPort);
void ShowPortGone(const LinkState& State, int ComPort);
