#pragma once
// A tool's hold on the main window's second port (ComPort1): the port
// opened for it with its reply timer, its requests sent when the line
// allows them, the port closed again with the line given back, and the
// words for a port that would not open.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/port1_router.h"
#include "app/tool_links.h"

// Opens the port, set up by the caller, for tool Owner and adds its reply
// timer into Timer, set to Ticks but not armed. False, with nothing opened, while another
// tool holds the line; raises the layer's exception when the port does
// not open.
bool OpenSecondPort(const ToolLinks& Links, int Owner, uint16_t& Timer, int Ticks);

// Sends Frame for Tool once the line allows it (at least LeastMs from now):
// the router waits for its reply, the tool's timer is armed with its ticks.
// When the port refuses it, Failed is told why.
void SendOnSecondPort(const ToolLinks& Links, Port1Tool Tool, std::vector<uint8_t> Frame,
                      std::function<void(const std::exception&)> Failed, int LeastMs = 0);

// No reply of Tool is waited for any more and no request of its waits, its
// timer is gone, the port is closed and the line free. A failure to close
// is shown, not raised.
void CloseSecondPort(const ToolLinks& Links, Port1Tool Tool, int Owner, uint16_t& Timer);

// Why the port did not open, for a tool's status line: "COM Port 2 not
// exist !" for a port that is not there (Missing), else the port named
// with the layer's message.
struct PortOpenFailure {
    std::string Text;
    bool Missing = false;
};
PortOpenFailure PortMissing(int ComPort);
PortOpenFailure OpenFailureOf(const LinkState& State, int ComPort, const std::exception& Error);
