/*
 * Translates errno values and name-lookup results into the layer's socket error codes by a linear
 * search of two tables, and builds ESocketException from a code and its message text. Several
 * errno values share one code. A value found in neither table becomes sockLayerError, while 0
 * always maps to 0.
 */
#include "serial/socket_errors.h"

#include <netdb.h>

#include <cerrno>
#include <iterator>

#include "serial/messages.h"

namespace {
struct Mapping {
    int Err;
    int32_t Code;
};

// The band numbers a failure by its cause, 10000 plus the classic socket
// error number.
constexpr Mapping kErrnoCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},          {ENFILE, 10024},
    {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036},     {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {ENOBUFS, 10055},      {ENOMEM, 10055},          {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},    {EPIPE, 10058},           {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ELOOP, 10062},           {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},       {EUSERS, 10068},          {EDQUOT, 10069},
    {ESTALE, 10070},       {EREMOTE, 10071},
};

// Lookup failures fall in the 11001-11004 range. The memory, family and socket-type failures reuse
// the codes of ENOMEM, EAFNOSUPPORT and ESOCKTNOSUPPORT.
constexpr Mapping kLookupCodes[] = {
    {EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003},
    {EAI_NODATA, 11004}, {EAI_ADDRFAMILY, 11004}, {EAI_SERVICE, 11004},
    {EAI_MEMORY, 10055}, {EAI_FAMILY, 10047}, {EAI_SOCKTYPE, 10044},
};

// The search returns the first match, so with a duplicate key the earlier entry wins; a miss gives
// sockLayerError.
int32_t Find(const Mapping* First, const Mapping* Last, int Key) {
    for (; First != Last; ++First)
        if (First->Err == Key) return First->Code;
    return sockLayerError;
}
}  // namespace

ESocketException::ESocketException(int32_t Code)
    : Exception(ErrorMsg(Code)), ErrorCode(Code) {}

int32_t SocketErrorFromErrno(int Err) {
    if (Err == 0) return 0;
    return Find(std::begin(kErrnoCodes), std::end(kErrnoCodes), Err);
}

int32_t SocketErrorFromLookup(int Result, int Err) {
    if (Result == 0) return 0;
    // EAI_SYSTEM means the cause is in errno, so Err goes through the errno table instead; for
    // example, EAI_SYSTEM with ECONNREFUSED gives 10061.
    if (Result == EAI_SYSTEM) return SocketErrorFromErrno(Err);
    return Find(std::begin(kLookupCodes), std::end(kLookupCodes), Result);
}
