#pragma once
// What the menu editor asks of the monitor's engine: it sets the request
// flags and the pending single write of MonitorState and returns; the
// scheduler serves them on the monitor's port. Each says whether it did.
#include <cstdint>

#include "monitor/monitor_state.h"

enum class MenuAsk {
    Started,
    // A menu transfer (a load, Read All or Write All) runs already: they
    // share the item being transferred, so one waits for the other.
    Busy,
    // No device is selected in the monitor.
    NoDevice,
    // Write All: an item holds a level or hide state the controller cannot
    // take (the item in MenuAskResult::Item).
    OutOfRange,
    // A single write: the engine's one pending write is taken (by another
    // window, a download or a program write) and has not gone yet.
    WriteWaiting,
};

struct MenuAskResult {
    MenuAsk Outcome;
    int Item = -1;
};

// Reads the level and hide state of one item (menu number) into the combos.
MenuAskResult AskMenuLoad(MonitorState& S, int Number);
MenuAskResult AskMenuReadAll(MonitorState& S);
MenuAskResult AskMenuWriteAll(MonitorState& S);

// The value of a single write: the field shifted left by 12 plus the number.
uint16_t MenuCodeValue(int Field, int Number);
// Writes one field of one item at once: Register is the hide or the level
// register.
MenuAskResult AskMenuWrite(MonitorState& S, uint16_t Register, int Field, int Number);
