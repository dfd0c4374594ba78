#pragma once
// A port component on COM1 whose handler destroys it at the first data,
// and which notes any event raised after that.
#include <atomic>
#include <memory>

#include "serial/com_port.h"
#include "serial/triggers.h"

struct SelfDestroyingPort {
    SelfDestroyingPort() {
        port->SetComNumber(1);
        port->SetOnTrigger([this](TCustomComPort&, uint16_t Msg, uint16_t, uint16_t) {
            if (Msg != TriggerAvailMsg) return;
            port.reset();
            gone = true;
        });
        port->SetOnTriggerAvail([this](TCustomComPort&, uint16_t) { availAfterwards = true; });
    }
    std::unique_ptr<TComPort> port = std::make_unique<TComPort>();
    std::atomic<bool> gone{false}, availAfterwards{false};
};
