#pragma once
// The engine's side of the menu level/hide transfers. Reading one item
// takes three exchanges: its selection write, the level read and the hide
// read; writing all items takes the hide word and then the level word of
// each. Items go 101-126, 201-235 and 301-332.
#include <cstdint>
#include <optional>

#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"

struct MenuRequest {
    RequestKind Kind;
    uint8_t Function;
    uint16_t Register;
    uint16_t Value;  // the value written, or the count read
};

// The menu request due next, if a menu transfer runs; a selection or read
// step is marked sent.
std::optional<MenuRequest> NextMenuStep(MonitorState& S);

// The echo of a selection write, or of a write-all word, came.
void MenuEchoed(MonitorState& S, const MonitorHooks& Hooks, RequestKind Kind);

// The low byte of a level or hide read came.
void MenuRead(MonitorState& S, const MonitorHooks& Hooks, RequestKind Kind, uint8_t Value);

// A menu step failed: it goes again.
void MenuStepFailed(MonitorState& S);

bool IsMenuStep(RequestKind Kind);

// The pending single write goes out. One to a menu register points the
// controller at its own item: an item being read is selected again before
// its next read.
void MenuSingleWriteSent(MonitorState& S, int Register);

// The menu number of item index 0-92, and the index of a menu number.
int MenuItemNumberOf(int Index);
std::optional<int> MenuItemIndexOf(int Number);
