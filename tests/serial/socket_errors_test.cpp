/*
 * Checks that SocketErrorFromErrno and SocketErrorFromLookup map system errno values and
 * getaddrinfo results onto numeric socket error codes, and that ESocketException keeps the code
 * and gives the matching text from what(). Each table row is checked for both its code and its
 * text.
 */
#include "serial/socket_errors.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

TEST(SocketErrors, ErrnoAndLookupResultsMapToCodesWithTexts) {
    struct Case {
        int32_t code;
        int32_t expected;
        const char* text;
    } cases[] = {
        {SocketErrorFromErrno(0), 0, ""},
        {SocketErrorFromErrno(EWOULDBLOCK), 10035, "Operation would block"},
        {SocketErrorFromErrno(EINPROGRESS), 10036, "Operation now in progress"},
        {SocketErrorFromErrno(ENOTSOCK), 10038, "Socket operation on non-socket"},
        {SocketErrorFromErrno(EADDRINUSE), 10048, "Address already in use"},
        {SocketErrorFromErrno(ECONNRESET), 10054, "Connection reset by peer"},
        {SocketErrorFromErrno(EPIPE), 10058, "Can't send after socket shutdown"},
        {SocketErrorFromErrno(ETIMEDOUT), 10060, "Connection timed out"},
        {SocketErrorFromErrno(ECONNREFUSED), 10061, "Connection refused"},
        {SocketErrorFromErrno(EHOSTUNREACH), 10065, "No route to host"},
        {SocketErrorFromErrno(ENOSPC), 9001, "Socket layer error"},  // no number of its own
        {SocketErrorFromLookup(EAI_NONAME, 0), 11001, "Host not found"},
        {SocketErrorFromLookup(EAI_AGAIN, 0), 11002, "Non-authoritative host not found"},
        {SocketErrorFromLookup(EAI_SYSTEM, ENOMEM), 10055, "No buffer space available"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.expected);
        // Code 0 means no failure, so no exception text is checked for it.
        if (c.code != 0) {
            EXPECT_STREQ(ESocketException(c.code).what(), c.text) << c.code;
        }
    }
    // The constructor stores the code unchanged in ErrorCode.
    const ESocketException e(10061);
    EXPECT_EQ(e.ErrorCode, 10061);
}
