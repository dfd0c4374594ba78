#pragma once
// The controller tools' constants.
#include <cstddef>
#include <cstdint>

// The trailer of the ramp/soak table and menu setting files begins with the
// boot loader's enable value; the monitor's unlock value follows.
inline constexpr uint16_t BootEnableValue = 0x3C96;
inline constexpr size_t DataFileTrailerSize = 4;

// Menu level/hide editor: the file, the values the controller takes, the
// field of a register word and the progress bar.
inline constexpr size_t MenuFileSize = 190;
inline constexpr int MenuLevels = 3;      // "Operation", "Regulation", "Initial setting"
inline constexpr int MenuHideStates = 2;  // "Hide", "Show"
inline constexpr int MenuFieldShift = 12;
inline constexpr int MenuBarMost = 100;

// Our own texts of the menu editor.
inline constexpr char MsgMenuNoDevice[] = "No device is connected: connect one in the monitor first.";
inline constexpr char MsgMenuWriteWaiting[] =
    "A write to the controller is still waiting to be sent: choose again in a moment.";
// "P" and the menu number go before it.
inline constexpr char MsgMenuOutOfRange[] =
    " holds a level or hide state that the controller cannot take: set it with Enter first.";
// A level or hide state outside the ranges, shown with its number.
inline constexpr char MsgMenuUnknownValue[] = "? ";
