/*
 * Opens, uses and closes ComPort1 for one tool through the shared arbiter, router and line gate. A
 * send only queues work on the gate; when it runs, the router is told to expect the reply before
 * the timer is armed and the frame put out, and a failure there goes to the caller's Failed rather
 * than being raised. Closing goes the other way: the queued send and awaited reply are cancelled
 * first, then the timer is removed and the port handed back to the arbiter.
 */
#include "tools/second_port.h"

#include "app/line_gate.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"

bool OpenSecondPort(const ToolLinks& Links, int Owner, uint16_t& Timer, int Ticks) {
    TCustomComPort& port = Links.Port1;
    // A refusal leaves Timer untouched.
    if (!Links.Arbiter.OpenFor(Owner, port)) return false;
    Links.Router.PortOpened();
    Timer = port.AddTimerTrigger();
    port.SetTimerTrigger(Timer, Ticks, false);
    return true;
}

void SendOnSecondPort(const ToolLinks& Links, Port1Tool Tool, std::vector<uint8_t> Frame,
                      std::function<void(const std::exception&)> Failed, int LeastMs) {
    // Copied in its own statement before Frame is moved into the closure, so the gate gets the
    // bytes whatever order the arguments are evaluated in.
    const std::vector<uint8_t> request = Frame;
    Links.Gate.Send(
        request,
        [Links, Tool, Frame = std::move(Frame), Failed = std::move(Failed)] {
            TCustomComPort& port = Links.Port1;
            Port1Router& router = Links.Router;
            try {
                // Expected before the frame goes out, so the router is already waiting for the
                // reply.
                router.Expect(Tool);
                port.SetTimerTrigger(router.Timer(Tool), router.Ticks(Tool), true);
                port.PutBlock(Frame.data(), static_cast<uint16_t>(Frame.size()));
                router.Sent(Tool, Frame);
            } catch (const std::exception& e) {
                Failed(e);
            }
        },
        LeastMs * 1000LL);
}

void CloseSecondPort(const ToolLinks& Links, Port1Tool Tool, int Owner, uint16_t& Timer) {
    Links.Gate.Cancel();
    Links.Router.Cancel(Tool);
    TCustomComPort& port = Links.Port1;
    const uint16_t timer = Timer;
    // Cleared before the removal is tried, so the caller never keeps a handle even when it throws.
    Timer = 0;
    try {
        // No expiry of the tool's may outlive its hold on the port.
        if (timer != 0 && port.Open()) port.RemoveTrigger(timer);
        Links.Arbiter.CloseFor(Owner, port);
    } catch (const std::exception& e) {
        // On failure the owner is still released, freeing the line.
        Links.Arbiter.Release(Owner);
        ShowPortError(Links.State, port.ComNumber(), e);
    }
}

PortOpenFailure PortMissing(int ComPort) { return {"COM Port " + std::to_string(ComPort) + MsgNotExist, true}; }

PortOpenFailure OpenFailureOf(const LinkState& State, int ComPort, const std::exception& Error) {
    const auto* serial = dynamic_cast<const ESerialException*>(&Error);
    // Only a serial exception with secBadId counts as missing; any other error gets the layer's
    // text.
    if (serial && serial->ErrorCode == secBadId) return PortMissing(ComPort);
    return {PortErrorText(State, ComPort, Error), false};
}
