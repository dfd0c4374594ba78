/*
 * Names the serial layer's result codes as negative 32-bit constants grouped by cause, with secOK
 * as the one success value. CheckException in exceptions.cpp turns a negative code into a thrown
 * class, and XlatException turns a caught one back. A new code gets its own class only once a
 * table there maps it; until then it is raised as a plain ESerialException that keeps its value.
 */
#pragma once
// The serial layer's result codes: 0 success, negative failure,
// grouped in bands by cause. Texts are in the message table (messages.h).
#include <cstdint>

// Operating-system file and device errors (classic numbering, negated).
constexpr int32_t secOK = 0;
// CheckException raises every code from -2 to -162 as EInOutError carrying the positive number, so
// -3 arrives as error 3 with the message text of 3.
constexpr int32_t secFileNotFound = -2;
constexpr int32_t secPathNotFound = -3;
constexpr int32_t secTooManyFiles = -4;
constexpr int32_t secAccessDenied = -5;
constexpr int32_t secInvalidHandle = -6;
// The one code in that band raised as EOutOfMemory instead; XlatException also returns it for
// std::bad_alloc.
constexpr int32_t secOutOfMemory = -8;
constexpr int32_t secInvalidDrive = -15;
constexpr int32_t secNoMoreFiles = -18;
constexpr int32_t secDiskRead = -100;
constexpr int32_t secDiskFull = -101;
constexpr int32_t secNotAssigned = -102;
constexpr int32_t secNotOpen = -103;
constexpr int32_t secNotOpenInput = -104;
constexpr int32_t secNotOpenOutput = -105;
constexpr int32_t secWriteProtected = -150;
constexpr int32_t secUnknownUnit = -151;
constexpr int32_t secDriveNotReady = -152;
constexpr int32_t secUnknownCommand = -153;
constexpr int32_t secCrcError = -154;
constexpr int32_t secBadStructLen = -155;
constexpr int32_t secSeekError = -156;
constexpr int32_t secUnknownMedia = -157;
constexpr int32_t secSectorNotFound = -158;
constexpr int32_t secOutOfPaper = -159;
constexpr int32_t secDeviceWrite = -160;
constexpr int32_t secDeviceRead = -161;
constexpr int32_t secHardwareFailure = -162;

// General errors of the layer.
constexpr int32_t secBadHandle = -1001;
// Codes -1002 to -1009 each raise their own class; -1001 has none and is raised as a plain
// ESerialException that keeps it.
constexpr int32_t secBadArgument = -1002;
constexpr int32_t secGotQuitMsg = -1003;
constexpr int32_t secBufferTooBig = -1004;
constexpr int32_t secPortNotAssigned = -1005;
constexpr int32_t secInternal = -1006;
constexpr int32_t secModemNotAssigned = -1007;
constexpr int32_t secPhonebookNotAssigned = -1008;
constexpr int32_t secCannotUseWithWinSock = -1009;

// Port opening errors.
constexpr int32_t secBadId = -2001;
// -2001 to -2012 map by position onto TCCOMM_EACH_OPENCOMM: -2002 takes its second entry,
// EBaudRate, so a new code here needs its class at the same position there.
constexpr int32_t secBaudRate = -2002;
constexpr int32_t secByteSize = -2003;
constexpr int32_t secDefault = -2004;
constexpr int32_t secHardware = -2005;
constexpr int32_t secMemory = -2006;
constexpr int32_t secCommNotOpen = -2007;
constexpr int32_t secAlreadyOpen = -2008;
constexpr int32_t secNoHandles = -2009;
constexpr int32_t secNoTimers = -2010;
constexpr int32_t secNoPortSelected = -2011;
constexpr int32_t secNotOpenedByTapi = -2012;

// Serial input/output errors.
constexpr int32_t secNullApi = -3001;
// -3001 raises ENullApi, -3002 has no class of its own, and -3003 to -3010 map by position onto a
// list in exceptions.cpp.
constexpr int32_t secNotSupported = -3002;
constexpr int32_t secRegisterHandlerFailed = -3003;
constexpr int32_t secPutBlockFail = -3004;
constexpr int32_t secGetBlockFail = -3005;
constexpr int32_t secOutputBufferTooSmall = -3006;
constexpr int32_t secBufferIsEmpty = -3007;
constexpr int32_t secTracingNotEnabled = -3008;
constexpr int32_t secLoggingNotEnabled = -3009;
constexpr int32_t secBaseAddressNotSet = -3010;

// Modem and dialer errors.
constexpr int32_t secModemNotStarted = -4001;
// -4001 to -4008 raise the modem classes in this order, which is not the order of
// TCCOMM_EACH_MODEM.
constexpr int32_t secModemBusy = -4002;
constexpr int32_t secModemNotDialing = -4003;
constexpr int32_t secNotDialing = -4004;
constexpr int32_t secAlreadyDialing = -4005;
constexpr int32_t secModemNotResponding = -4006;
constexpr int32_t secModemRejectedCommand = -4007;
constexpr int32_t secModemStatusMismatch = -4008;

// Trigger errors.
constexpr int32_t secNoMoreTriggers = -5001;
constexpr int32_t secTriggerTooLong = -5002;
constexpr int32_t secBadTriggerHandle = -5003;

// Protocol errors.
constexpr int32_t secTimeout = -6006;
// All three protocol codes raise the shared EProtocol, so a handler tells them apart only by
// ErrorCode.
constexpr int32_t secTooManyErrors = -6008;
constexpr int32_t secSequenceError = -6009;
