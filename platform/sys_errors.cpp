/*
 * Maps errno values from device calls onto the few system error numbers the device layer reports,
 * and looks up a fixed text for each of those numbers. Both are stateless lookups.
 */
#include "platform/sys_errors.h"

#include <cerrno>

namespace {
struct Entry {
    uint32_t number;
    const char* text;
};

// SystemErrorText searches this table front to back, and each number appears once.
constexpr Entry kTexts[] = {
    {syserr::InvalidFunction, "Incorrect function. The device is not a serial line.\r\n"},
    {syserr::FileNotFound, "The system cannot find the device specified.\r\n"},
    {syserr::PathNotFound, "The system cannot find the path specified.\r\n"},
    {syserr::TooManyFiles, "The system cannot open the device: too many open files.\r\n"},
    {syserr::AccessDenied, "The device is in use by another program.\r\n"},
    {syserr::NotEnoughMemory, "Not enough memory resources are available to process this command.\r\n"},
    {syserr::PermissionDenied, "Permission denied: this user may not open the device.\r\n"},
    {syserr::GenFailure, "A device attached to the system is not functioning.\r\n"},
    {syserr::InvalidParameter, "The parameter is incorrect.\r\n"},
};
}  // namespace

const char* SystemErrorText(uint32_t number) {
    for (const Entry& e : kTexts)
        if (e.number == number) return e.text;
    // A number missing from the table, such as 6, gives nullptr, so a caller must check before
    // printing.
    return nullptr;
}

uint32_t SystemErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return syserr::FileNotFound;
    case ENOTDIR:
        return syserr::PathNotFound;
    case EMFILE:
    case ENFILE:
        return syserr::TooManyFiles;
    case EBUSY:
    // EBUSY and EWOULDBLOCK both become AccessDenied, the number the serial device gives for a
    // device already held.
    case EWOULDBLOCK:
        return syserr::AccessDenied;
    case ENOMEM:
        return syserr::NotEnoughMemory;
    case EACCES:
    case EPERM:
    case EROFS:
        return syserr::PermissionDenied;
    case ENOTTY:
        return syserr::InvalidFunction;
    case EINVAL:
        return syserr::InvalidParameter;
    default:
        return syserr::GenFailure;
    }
}
