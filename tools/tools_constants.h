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

// Ramp/soak program editor. Models other than 'G' hold 8 patterns of 8
// steps, model 'G' 16 of 16; the arrays are sized for the larger.
inline constexpr int RampPatternsSmall = 8;
inline constexpr int RampPatternsLarge = 16;
inline constexpr int RampMostSteps = RampPatternsLarge * RampPatternsLarge;
// Link codes past the patterns: "End" (8 or 16), and model 'G''s "End&Stop".
inline constexpr int RampLinkEndStop = 17;
inline constexpr int RampMostLoops = 99;
// The longest step, 15:00.
inline constexpr int RampMostMinutes = 900;
inline constexpr int RampLastHour = 15;
// The set points an edit takes, in tenths: from -1000.0 to what a signed
// register holds.
inline constexpr int RampLowestSetPoint = -10000;
inline constexpr int RampHighestSetPoint = 32767;
// The settings words of a program as a write numbers them: start pattern,
// start step, then 16 step counts, 16 loop counts and 16 links.
inline constexpr int RampSettingsWords = 50;
inline constexpr int RampStepMaxWord = 2;
inline constexpr int RampLoopCountWord = 18;
inline constexpr int RampLinkWord = 34;
// The table files: 8 patterns of 8 steps, and 16 of 16.
inline constexpr size_t RampFileSizeSmall = 285;
inline constexpr size_t RampFileSizeLarge = 1078;
// Program writes: a model 'G' write ends with 1 written to this register.
inline constexpr uint16_t RampWriteEndRegister = 0x1129;
inline constexpr uint16_t RampSettingsRegisterLarge = 0x1400;
inline constexpr uint16_t RampStepsRegisterSmall = 0x4780;
inline constexpr uint16_t RampStepsRegisterLarge = 0x1200;
inline constexpr int RampBarMost = 1000;
// The profile preview's height.
inline constexpr int RampCurveHeight = 95;

// Our own text of both editors: they work on the monitor's selected device.
inline constexpr char MsgNoDevice[] = "No device is connected: connect one in the monitor first.";

// Texts of the ramp/soak editor's lists besides the message strings.
inline constexpr char RampPatternItem[] = "Pattern ";
inline constexpr char RampEndStopItem[] = "End&Stop";
inline constexpr char RampStepItem[] = "Step ";
inline constexpr char RampMinuteCaption[] = "Minute";
inline constexpr char RampStartPatternCaption[] = "Start Pattern";
inline constexpr char RampStartStepCaption[] = "Start Step";
// Our own texts of the ramp/soak editor. The value out of range goes
// between the first two.
inline constexpr char MsgRampReadOutOfRange[] = "The program read from the controller holds a value out of range (";
inline constexpr char MsgRampReadLeft[] = "): the editor was left as it was.";
inline constexpr char MsgRampOtherModel[] =
    "The program in the editor is for another controller model: read or load one for this device first.";

// Menu level/hide editor: the file, the values the controller takes, the
// field of a register word and the progress bar.
inline constexpr size_t MenuFileSize = 190;
inline constexpr int MenuLevels = 3;      // "Operation", "Regulation", "Initial setting"
inline constexpr int MenuHideStates = 2;  // "Hide", "Show"
inline constexpr int MenuFieldShift = 12;
inline constexpr int MenuBarMost = 100;

// Our own texts of the menu editor.
inline constexpr char MsgMenuWriteWaiting[] =
    "A write to the controller is still waiting to be sent: choose again in a moment.";
// "P" and the menu number go before it.
inline constexpr char MsgMenuOutOfRange[] =
    " holds a level or hide state that the controller cannot take: set it with Enter first.";
// A level or hide state outside the ranges, shown with its number.
inline constexpr char MsgMenuUnknownValue[] = "? ";

// Firmware update. The file: a header, then records of L + 4 bytes, each
// kept in a slot of the record table.
inline constexpr int FwHeaderSize = 10;
inline constexpr int FwSlotSize = 35;
inline constexpr int FwMaxRecords = 5119;
inline constexpr int FwMaxDataBytes = FwSlotSize - 4;
// The header's model byte.
inline constexpr uint8_t FwModelZur = 11;
inline constexpr uint8_t FwModelDor = 12;
// The update's steps (FwStep): the two unlock writes, the switch of the
// line, the boot loader's option byte, erase (4, FwEraseStep) and command
// 7, the record writes from 6 on, the verify, and the two ends.
inline constexpr int FwUnlockStep = 0;
inline constexpr int FwEnableStep = 1;
inline constexpr int FwSwitchStep = 2;
inline constexpr int FwOptionStep = 3;
inline constexpr int FwSevenStep = 5;
inline constexpr int FwFirstRecordStep = 6;
inline constexpr int FwVerifyStep = 0xFFF0;
inline constexpr int FwSuccessStep = 0xFFFE;
inline constexpr int FwFailureStep = 0xFFFF;
// The controller's registers that unlock it (with the monitor's unlock
// value) and start its boot loader (with BootEnableValue).
inline constexpr uint16_t FwUnlockRegister = 0x472A;
inline constexpr uint16_t FwEnableRegister = 0x474F;
// Reply time-outs in ticks: the Modbus writes and the verify, the short
// boot-loader commands, a record write. The erase waits FwEraseTicksStep
// and what earlier time-outs added.
inline constexpr int FwModbusTicks = 36;
inline constexpr int FwShortTicks = 9;
inline constexpr int FwRecordTicks = 180;
inline constexpr int FwVerifyTicks = 36;
// The message box after the switch to the boot loader, and after success.
inline constexpr int FwReadyBox = 0;
inline constexpr int FwDorSuccessBox = 254;
inline constexpr int FwZurSuccessBox = 255;

inline constexpr char MsgUpdateInterrupted[] =
    "The update was stopped before it ended: the controller may need the update again.";

// Device copy: the steps of the model C plan, then the write of the
// station address and line format (CopyLastStep).
inline constexpr int CopyLastStep = 27;
inline constexpr uint16_t CopyAddressRegister = 0x470B;
inline constexpr int CopyBarMost = 100;
// Station addresses a controller can have.
inline constexpr int CopyLeastAddress = 1;
inline constexpr int CopyMostAddress = 247;
// A reply that is not a frame, and one that is not the echo.
inline constexpr char MsgCopyRcvDataError[] = "RCVDATA ERROR";
inline constexpr char MsgCopyChecksumError[] = "CHECKSUM ERROR";
inline constexpr char MsgCopyCompleted[] = "DOR Download Completed!";

// Our own texts of the device copy.
inline constexpr char MsgCopyNotModelC[] =
    "This package is not of a model C controller: the copy writes model C packages only.";
inline constexpr char MsgCopyBadAddress[] = "The destination address must be 1 to 247.";
inline constexpr char MsgCopyInterrupted[] =
    "The copy was stopped before it ended: the controller holds only part of the package.";
