/*
 * Passes the monitor line's calls to a port component. The line counts as open only while the port
 * is open and the link arbiter names the monitor as its owner. Opening applies the PC line
 * settings and then leaves the open to the arbiter.
 */
#include "monitor/com_port_line.h"

#include "app/link_arbiter.h"
#include "app/port_setup.h"
#include "serial/com_port.h"

ComPortLine::ComPortLine(TCustomComPort& Port, LinkArbiter& Arbiter, const CommSettings& Settings)
    : port_(Port), arbiter_(Arbiter), settings_(Settings) {}

bool ComPortLine::IsOpen() const { return port_.PortState() == psOpen && arbiter_.PortOwner() == OwnerMonitor; }

bool ComPortLine::Open() {
    // A close begun in the port's own handler has not finished yet.
    if (port_.PortState() != psClosed || !arbiter_.Admits(OwnerMonitor)) return false;
    // The settings go onto the port before the arbiter opens it, so the line starts with them.
    ApplyCommSettings(port_, settings_);
    return arbiter_.OpenFor(OwnerMonitor, port_);
}

void ComPortLine::Close() { arbiter_.CloseFor(OwnerMonitor, port_); }

uint16_t ComPortLine::AddTimerTrigger() { return port_.AddTimerTrigger(); }

void ComPortLine::SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate) {
    port_.SetTimerTrigger(Handle, Ticks, Activate);
}

void ComPortLine::PutBlock(const uint8_t* Block, uint16_t Len) { port_.PutBlock(Block, Len); }

uint8_t ComPortLine::GetChar() { return port_.GetChar(); }

uint32_t ComPortLine::Unread() { return UnreadOf(port_); }
