#include "tools/second_port.h"

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"

bool OpenSecondPort(const ToolLinks& Links, int Owner, uint16_t& Timer, int Ticks) {
    TCustomComPort& port = Links.Port1;
    if (!Links.Arbiter.OpenFor(Owner, port)) return false;
    Timer = port.AddTimerTrigger();
    port.SetTimerTrigger(Timer, Ticks, false);
    return true;
}

void CloseSecondPort(const ToolLinks& Links, Port1Tool Tool, int Owner, uint16_t& Timer) {
    Links.Router.Cancel(Tool);
    TCustomComPort& port = Links.Port1;
    const uint16_t timer = Timer;
    Timer = 0;
    try {
        // No expiry of the tool's may outlive its hold on the port.
        if (timer != 0 && port.Open()) port.RemoveTrigger(timer);
        Links.Arbiter.CloseFor(Owner, port);
    } catch (const std::exception& e) {
        Links.Arbiter.Release(Owner);
        ShowPortError(Links.State, port.ComNumber(), e);
    }
}

PortOpenFailure PortMissing(int ComPort) { return {"COM Port " + std::to_string(ComPort) + MsgNotExist, true}; }

PortOpenFailure OpenFailureOf(const LinkState& State, int ComPort, const std::exception& Error) {
    const auto* serial = dynamic_cast<const ESerialException*>(&Error);
    if (serial && serial->ErrorCode == secBadId) return PortMissing(ComPort);
    return {PortErrorText(State, ComPort, Error), false};
}
