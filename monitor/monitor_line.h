#pragma once
// What the request engine needs of the serial line: the monitor's own port,
// opened and closed through the link arbiter. The window gives the real
// one; tests give fakes.
#include <cstdint>

class MonitorLine {
public:
    virtual ~MonitorLine() = default;
    // Open and taken by the monitor.
    virtual bool IsOpen() const = 0;
    // Sets the port up from the PC line settings and opens it for the
    // monitor. False, with nothing opened, while the line is held by another
    // tool or its last close is still finishing; a failed open raises the
    // layer's exception and leaves the line as it was.
    virtual bool Open() = 0;
    // Closes the port and gives the line back.
    virtual void Close() = 0;
    virtual uint16_t AddTimerTrigger() = 0;
    virtual void SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate) = 0;
    virtual void PutBlock(const uint8_t* Block, uint16_t Len) = 0;
    virtual uint8_t GetChar() = 0;
    // Bytes the port holds that no trigger event has handed over yet.
    virtual uint32_t Unread() = 0;
};
