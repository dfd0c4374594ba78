#pragma once
// The controller tools' constants.
#include <cstddef>
#include <cstdint>

// Recorder: devices, plot-column rings, the dropped-device word.
inline constexpr int RecDevices = 10;
inline constexpr int RecRingColumns = 1800;
// RecDeviceIndex past the last device; RecAddress[RecEnd] is a fixed
// non-zero end marker, so a search for the next used device stops there.
inline constexpr int RecEnd = RecDevices;
inline constexpr uint16_t RecDroppedWord = 0x80A5;
// A device is dropped at its third failure in a recording.
inline constexpr int RecMostFailures = 3;
// The process value: the first of two registers read from here.
inline constexpr uint16_t RecPvRegister = 0x4700;
inline constexpr uint16_t RecPvWords = 2;
// Reply time-outs in ticks: ASCII, RTU below 9600 baud, RTU from 9600.
inline constexpr int RecAsciiReplyTicks = 15;
inline constexpr int RecSlowRtuReplyTicks = 3;
inline constexpr int RecRtuReplyTicks = 2;
// In RTU the next device is asked this long after a reply began to be handled.
inline constexpr int RecRtuGapMs = 20;
// The sweep timer when the sample time is 0 s.
inline constexpr int RecHalfSecondMs = 500;

// The recorder's codes of an exchange (besides the device's exception
// codes 1-4 and 11-14).
inline constexpr int RecGood = 0;
inline constexpr int RecTimedOut = 15;
inline constexpr int RecMismatch = 30;
inline constexpr int RecChecksumError = 32;
inline constexpr int RecDeviceFail = 33;
// An exception code the recorder has no text for.
inline constexpr int RecUnknownException = 255;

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
