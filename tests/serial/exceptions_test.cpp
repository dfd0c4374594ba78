/*
 * Checks how CheckException turns negative status codes into exception classes, each with the code
 * XlatException gives back and a message, and how XlatException treats exceptions from elsewhere.
 * Codes of 0 or more come back unchanged. A sender that is still loading gets its code back and
 * nothing is thrown. A table drives most checks, and a separate test confirms that each class can
 * be caught through its family base.
 */
#include "serial/exceptions.h"

#include <gtest/gtest.h>

#include <typeindex>

#include "serial/component.h"

namespace {
// The dynamic type, translated code and what() text of whatever CheckException threw.
struct Raised {
    std::type_index type = typeid(void);
    int32_t xlat = 0;
    std::string message;
};

// Passes no sender, so nothing is suppressed. Catching std::exception by reference lets typeid(e)
// give the dynamic class. If nothing is thrown, the failure is recorded and the default void type
// returned here matches no case.
Raised RaiseFor(int32_t code) {
    try {
        CheckException(nullptr, code);
    } catch (const std::exception& e) {
        return {typeid(e), XlatException(e), e.what()};
    }
    ADD_FAILURE() << code << " raised nothing";
    return {};
}
}  // namespace

TEST(CheckException, NonNegativeCodesPassThrough) {
    for (int32_t code : {0, 7, 4101, 15001}) EXPECT_EQ(CheckException(nullptr, code), code);
}

// The same -2008 is returned while the component loads and raises EAlreadyOpen only after
// Loaded().
TEST(CheckException, NothingIsRaisedWhileTheSenderLoads) {
    TComponent loading;
    loading.SetLoading(true);
    EXPECT_EQ(CheckException(&loading, -2008), -2008);
    loading.Loaded();
    EXPECT_THROW(CheckException(&loading, -2008), EAlreadyOpen);
}

// Codes with no class of their own, such as -1, -163, -3002 or -13804, fall back to
// ESerialException with the generic text. XlatException returns the original code for every row. A
// null message means the text is only required to be non-empty.
TEST(CheckException, CodeSelectsClassCodeAndMessage) {
    struct Case {
        int32_t code;
        std::type_index type;
        int32_t xlat;
        const char* message;  // nullptr: not checked here
    } cases[] = {
        {-2, typeid(EInOutError), -2, "File not found"},
        {-5, typeid(EInOutError), -5, "File access denied"},
        {-8, typeid(EOutOfMemory), -8, nullptr},
        {-162, typeid(EInOutError), -162, "General failure"},
        {-1, typeid(ESerialException), -1, "Serial layer exception"},
        {-163, typeid(ESerialException), -163, "Serial layer exception"},
        {-1001, typeid(ESerialException), -1001, "Serial layer exception"},
        {-1002, typeid(EBadArgument), -1002, "Bad argument passed to function"},
        {-1006, typeid(EInternal), -1006, "Internal error creating window class"},
        {-2001, typeid(EBadId), -2001, "ie_BadId - Specified comport doesn't exist"},
        {-2007, typeid(ECommNotOpen), -2007, "ie_NOpen - device not open"},
        {-2008, typeid(EAlreadyOpen), -2008, "ie_Open - device already open"},
        {-2011, typeid(ENoPortSelected), -2011, "The ComNumber property of the TComPort has not been set"},
        {-2012, typeid(ENotOpenedByTapi), -2012, "Comport was not opened by Tapi"},
        {-3001, typeid(ENullApi), -3001, "No device layer specified"},
        {-3002, typeid(ESerialException), -3002, "Serial layer exception"},
        {-3006, typeid(EOutputBufferTooSmall), -3006, "Output buffer too small for block"},
        {-3007, typeid(EBufferIsEmpty), -3007, "Buffer is empty"},
        {-3010, typeid(EBaseAddressNotSet), -3010, "Base address not set"},
        {-4004, typeid(ENotDialing), -4004, nullptr},
        {-4005, typeid(EAlreadyDialing), -4005, nullptr},
        {-4009, typeid(ESerialException), -4009, "Serial layer exception"},
        {-5001, typeid(ENoMoreTriggers), -5001, "No more trigger slots"},
        {-5003, typeid(EBadTriggerHandle), -5003, "Bad trigger handle"},
        {-5501, typeid(ESerialException), -5501, "Serial layer exception"},
        {-6006, typeid(EProtocol), -6006, "Fatal time out"},
        {-6001, typeid(ESerialException), -6001, "Serial layer exception"},
        {-7003, typeid(EInternal), -7003, nullptr},
        {-7009, typeid(ESerialException), -7009, "Serial layer exception"},
        {-7014, typeid(EBadFieldForIndex), -7014, nullptr},
        {-8005, typeid(ECantMakeBitmap), -8005, nullptr},
        {-8053, typeid(EInvalidPageNumber), -8053, nullptr},
        {-8070, typeid(EFaxPageError), -8070, nullptr},
        {-13801, typeid(ETapiAllocated), -13801, nullptr},
        {-13803, typeid(ETapiBearerModeUnavail), -13803, nullptr},
        {-13804, typeid(ESerialException), -13804, "Serial layer exception"},
        {-13805, typeid(ETapiCallUnavail), -13805, nullptr},
        {-13848, typeid(ETapiInvalMessageID), -13848, nullptr},
        {-13850, typeid(ETapiInvalParam), -13850, nullptr},
        {-13886, typeid(ETapiNoMultipleInstance), -13886, nullptr},
        {-13932, typeid(ETapiGetAddrFail), -13932, nullptr},
        {-13942, typeid(ETapiTranslateFail), -13942, nullptr},
        {-13980, typeid(ERasLoadFail), -13980, nullptr},
    };
    for (const Case& c : cases) {
        const Raised r = RaiseFor(c.code);
        EXPECT_EQ(r.type, c.type) << c.code;
        EXPECT_EQ(r.xlat, c.xlat) << c.code;
        if (c.message) {
            EXPECT_EQ(r.message, c.message) << c.code;
        } else {
            EXPECT_FALSE(r.message.empty()) << c.code;
        }
    }
}

// A class is caught through its family base as well as through ESerialException. -5002, which is
// not in the table, still falls in the trigger branch.
TEST(CheckException, ClassesSitInTheirBranches) {
    EXPECT_THROW(CheckException(nullptr, -2008), EOpenComm);
    EXPECT_THROW(CheckException(nullptr, -3007), ESerialIO);
    EXPECT_THROW(CheckException(nullptr, -5002), ETrigger);
    EXPECT_THROW(CheckException(nullptr, -13850), ETapi);
    EXPECT_THROW(CheckException(nullptr, -2008), ESerialException);
}

// A runtime_error translates to -9999 and bad_alloc to -8. A free-text serial exception and a
// parser error translate to 0, and the parser error's wide message comes back from what() as
// "bad".
TEST(XlatException, OtherExceptions) {
    EXPECT_EQ(XlatException(std::runtime_error("x")), -9999);
    EXPECT_EQ(XlatException(std::bad_alloc()), -8);
    EXPECT_EQ(XlatException(ESerialException::CreateUnknown("free text")), 0);
    EXPECT_EQ(XlatException(EParserError(3, 4, L"bad")), 0);
    EXPECT_STREQ(EParserError(3, 4, L"bad").what(), "bad");
}
