#pragma once
// System error numbers that our device layer reports, and their texts.
// The numbers follow the classic numbering that the serial layer's code
// bands are built on, so a negated number lands in the right band.
#include <cstdint>

namespace syserr {
constexpr uint32_t InvalidFunction = 1;   // the device is not a serial line
constexpr uint32_t FileNotFound = 2;      // no such device
constexpr uint32_t PathNotFound = 3;      // a folder of the path is missing
constexpr uint32_t TooManyFiles = 4;
constexpr uint32_t AccessDenied = 5;      // the device is held by another user
constexpr uint32_t NotEnoughMemory = 8;
constexpr uint32_t PermissionDenied = 12; // this user may not open the device
constexpr uint32_t GenFailure = 31;       // the device does not work
constexpr uint32_t InvalidParameter = 87; // a setting the device refuses
}  // namespace syserr

// The system's text for a system error number, as the system gives it
// (line end included), or nullptr when the system has none.
const char* SystemErrorText(uint32_t number);

// The system error number that stands for an errno value of a device call.
uint32_t SystemErrorFromErrno(int err);
