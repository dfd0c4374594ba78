#pragma once
// What the port component tells its registered users, and the event a wait
// raises for each character it takes.
#include <cstdint>
#include <functional>
#include <utility>

class TCustomComPort;

enum TCallbackType { ctOpen, ctClosing, ctClosed };

// Messages a user window gets (both parameters 0).
constexpr uint32_t PortOpenMsg = 0x7E08;
constexpr uint32_t PortClosedMsg = 0x7E09;
constexpr uint32_t PortClosingMsg = 0x7E0A;  // extended users only

// Callbacks are an object and a function called with it, so that the same
// pair can be deregistered.
struct TPortCallback {
    void* Object = nullptr;
    void (*Code)(void* Object, TCustomComPort& CP, bool Opening) = nullptr;
    bool operator==(const TPortCallback&) const = default;
};

struct TPortCallbackEx {
    void* Object = nullptr;
    void (*Code)(void* Object, TCustomComPort& CP, TCallbackType CallbackType) = nullptr;
    bool operator==(const TPortCallbackEx&) const = default;
};

using TWaitCharEvent = std::function<void(TCustomComPort& CP, uint8_t C)>;

// Calls an event through a copy of it: the handler may destroy the
// component, and with it the event it was called through.
template <class Event, class... Args>
void Raise(const Event& E, Args&&... A) {
    if (!E) return;
    const Event keep = E;
    keep(std::forward<Args>(A)...);
}
