#pragma once
// Errors of the socket component in the layer's code band: 9001-9007 its
// own, 10000-11004 the failures of socket calls and name look-ups. Their
// texts are in the layer's message table.
#include <cstdint>

#include "serial/exceptions.h"

constexpr int32_t sockLayerError = 9001;  // a failure the band has no number for
constexpr int32_t sockWouldBlock = 10035;
constexpr int32_t sockHostNotFound = 11001;

// Raised by the socket component: the code and its text.
class ESocketException : public Exception {
public:
    explicit ESocketException(int32_t Code);
    int32_t ErrorCode;
};

// The code of a socket call's errno; 0 for 0.
int32_t SocketErrorFromErrno(int Err);

// The code of a failed name look-up (a getaddrinfo/getnameinfo result,
// EAI_SYSTEM taking the errno); 0 for 0.
int32_t SocketErrorFromLookup(int Result, int Err);
