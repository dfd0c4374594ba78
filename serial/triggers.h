#pragma once
// Trigger records, trigger messages and handler records of a dispatcher.
#include <array>
#include <cstdint>
#include <vector>

#include "serial/ticks.h"

constexpr uint32_t TriggerAvailMsg = 0x7E01;
constexpr uint32_t TriggerDataMsg = 0x7E02;
constexpr uint32_t TriggerTimerMsg = 0x7E03;
constexpr uint32_t TriggerStatusMsg = 0x7E04;
// The device behind the port has gone (a USB adapter pulled, the far side of
// a pseudo-terminal closed): told once, both arguments 0.
constexpr uint32_t DeviceGoneMsg = 0x7E05;
constexpr uint32_t ClosePendingMsg = 0x7E0A;

// The built-in data-available trigger.
constexpr uint32_t AvailTriggerHandle = 1;
constexpr uint32_t MaxTriggerLen = 21;

// Status trigger types.
constexpr uint32_t stNotActive = 0;
constexpr uint32_t stModem = 1;
constexpr uint32_t stLine = 2;
constexpr uint32_t stOutBuffFree = 3;
constexpr uint32_t stOutBuffUsed = 4;
constexpr uint32_t stOutSent = 5;

inline uint32_t ClassifyStatusTrigger(uint32_t Handle) { return Handle & 7; }

// Trigger kinds as FindTriggerFromHandle reports them.
enum class TTriggerType { None = 0, Avail = 1, Timer = 2, Data = 3, Status = 4 };

struct TTimerTrigger {
    uint32_t Handle = 0;
    EventTimer Timer;
    int64_t Ticks = 0;
    bool Active = false;
};

struct TDataTrigger {
    uint32_t Handle = 0;
    uint32_t Length = 0;
    std::array<uint32_t, MaxTriggerLen + 1> MatchState{};
    bool Matched = false;
    bool IgnoreCase = false;
    std::array<uint8_t, MaxTriggerLen + 1> Pattern{};
};

struct TStatusTrigger {
    uint32_t Handle = 0;
    uint32_t StatusType = 0;
    uint16_t Value = 0;
    bool Active = false;
    bool Hit = false;
};

// A dispatcher's triggers, kept across a close and reopen of its port.
struct TTriggerSave {
    uint32_t LengthTrigger = 0;
    std::vector<TTimerTrigger> Timers;
    std::vector<TDataTrigger> Data;
    std::vector<TStatusTrigger> Status;
};

// A hidden notification window: its procedure runs on the user-interface thread.
class TTriggerWindow {
public:
    virtual ~TTriggerWindow() = default;
    virtual void WindowProc(uint32_t Msg, uint32_t wParam, int32_t lParam) = 0;
};

using TTriggerProc = void (*)(uint32_t Msg, uint32_t TriggerHandle, int32_t lParam);

// A method event: an object and a function called with it.
struct TTriggerMethod {
    void* Object = nullptr;
    void (*Code)(void* Object, uint32_t Msg, uint32_t TriggerHandle, int32_t lParam) = nullptr;
    bool operator==(const TTriggerMethod&) const = default;
};

struct TWndHandler {
    TTriggerWindow* Window = nullptr;
    bool Deleted = false;
};

struct TProcHandler {
    TTriggerProc Proc = nullptr;
    bool Deleted = false;
};

struct TEventHandler {
    TTriggerMethod Method;
    bool Deleted = false;
    bool Synchronized = false;
};
