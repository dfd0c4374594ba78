#pragma once
// The monitor's line on a real port component: set up from the PC line
// settings and opened and closed through the link arbiter.
#include "monitor/monitor_line.h"

struct CommSettings;
class LinkArbiter;
class TCustomComPort;

class ComPortLine : public MonitorLine {
public:
    ComPortLine(TCustomComPort& Port, LinkArbiter& Arbiter, const CommSettings& Settings);

    bool IsOpen() const override;
    bool Open() override;
    void Close() override;
    uint16_t AddTimerTrigger() override;
    void SetTimerTrigger(uint16_t Handle, int32_t Ticks, bool Activate) override;
    void PutBlock(const uint8_t* Block, uint16_t Len) override;
    uint8_t GetChar() override;
    uint32_t Unread() override;

private:
    TCustomComPort& port_;
    LinkArbiter& arbiter_;
    const CommSettings& settings_;
};
