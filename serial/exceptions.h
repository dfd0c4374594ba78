/*
 * Declares the exception tree that CheckException throws and XlatException reads. Exception holds
 * the message; EInOutError and EOutOfMemory stand for run-time failures, while ESerialException
 * carries a negative layer code and takes its message from the message table. Category classes
 * split ESerialException by cause, and list macros stamp out one child class per name under each
 * category, so catching a category catches all of its children. The XML branch adds stream, filter
 * and parser errors with codes of their own, and two classes outside the tree carry a code and
 * free text.
 */
#pragma once
// Exceptions of the serial layer and the run-time exceptions it raises.
#include <cstdint>
#include <exception>
#include <string>

// Only a pointer is taken; CheckException asks the sender whether it is loading.
class TComponent;

// Base of everything the layer raises: a message and a help context.
class Exception : public std::exception {
public:
    // what() points into the stored message, so it stays valid for as long as the exception object
    // lives.
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }
    // Starts at 0; no constructor here sets it.
    int HelpContext = 0;

private:
    std::string FMessage;
};

// A failed file or device operation of the run-time (positive error number).
class EInOutError : public Exception {
public:
    // Unlike the layer's codes, Code is positive: CheckException passes 5 for -5, and
    // XlatException returns -5 for it.
    EInOutError(std::string Message, int32_t Code) : Exception(std::move(Message)), ErrorCode(Code) {}
    int32_t ErrorCode;
};

// Raised by CheckException for -8; XlatException maps it, like std::bad_alloc, back to -8.
class EOutOfMemory : public Exception {
public:
    // A fixed English text, not taken from the message table.
    EOutOfMemory() : Exception("Out of memory") {}
};

// Every class from the category macros below derives from this, so catching it catches every code
// CheckException raises outside the run-time band, unmapped codes included.
class ESerialException : public Exception {
public:
    // The code's table text becomes the message; the flag has no effect.
    explicit ESerialException(int32_t Code, bool Unused = false);
    // A free text; ErrorCode stays 0.
    static ESerialException CreateUnknown(std::string Message, uint8_t Unused = 0);
    // Absolute value: -2002 and 2002 both give 2002.
    static int32_t MapCodeToStringID(int32_t Code) { return Code < 0 ? -Code : Code; }

    // Negative for every ESerialException that CheckException raises; 0 for CreateUnknown and for
    // the XML branch.
    int32_t ErrorCode = 0;

protected:
    // Inherited by every child through the using declaration, and reached by CheckException as a
    // friend to keep an unmapped code with a fixed text.
    ESerialException(std::string Message, int32_t Code) : Exception(std::move(Message)), ErrorCode(Code) {}
    friend int32_t CheckException(const TComponent* Sender, int32_t Code);
};

// Declares Name under Parent and inherits all of Parent's constructors, so each child is built
// from a code just like ESerialException. Each TCCOMM_EACH list names the children of one
// category, and TCCOMM_CHILD_OF(Parent) pastes into a one-argument macro that feeds each list
// entry into this macro with that parent. The order of TCCOMM_EACH_OPENCOMM, TCCOMM_EACH_TRIGGER
// and TCCOMM_EACH_TAPI decides which code raises which class, so entries there move only together
// with their codes.
#define TCCOMM_SERIAL_EXCEPTION(Name, Parent) \
    class Name : public Parent {              \
    public:                                   \
        using Parent::Parent;                 \
    };

// Category classes.
TCCOMM_SERIAL_EXCEPTION(EGeneral, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EOpenComm, ESerialException)
TCCOMM_SERIAL_EXCEPTION(ESerialIO, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EModem, ESerialException)
TCCOMM_SERIAL_EXCEPTION(ETrigger, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EPacket, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EProtocol, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EINI, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EFax, ESerialException)
TCCOMM_SERIAL_EXCEPTION(ETapi, ESerialException)
TCCOMM_SERIAL_EXCEPTION(ERas, ESerialException)
TCCOMM_SERIAL_EXCEPTION(ETerminal, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EXML, ESerialException)
TCCOMM_SERIAL_EXCEPTION(EStateMachine, ESerialException)

#define TCCOMM_EACH_GENERAL(X) \
    X(EBadArgument) X(EGotQuitMsg) X(EBufferTooBig) X(EPortNotAssigned) X(EInternal) \
    X(EModemNotAssigned) X(EPhonebookNotAssigned) X(ECannotUseWithWinSock)
#define TCCOMM_EACH_OPENCOMM(X) \
    X(EBadId) X(EBaudRate) X(EByteSize) X(EDefault) X(EHardware) X(EMemory) X(ECommNotOpen) \
    X(EAlreadyOpen) X(ENoHandles) X(ENoTimers) X(ENoPortSelected) X(ENotOpenedByTapi)
#define TCCOMM_EACH_SERIALIO(X) \
    X(ENullApi) X(ERegisterHandlerFailed) X(EPutBlockFail) X(EGetBlockFail) X(EOutputBufferTooSmall) \
    X(EBufferIsEmpty) X(ETracingNotEnabled) X(ELoggingNotEnabled) X(EBaseAddressNotSet)
#define TCCOMM_EACH_MODEM(X) \
    X(EModemNotStarted) X(EModemBusy) X(EModemNotDialing) X(EModemNotResponding) \
    X(EModemRejectedCommand) X(EModemStatusMismatch) X(EAlreadyDialing) X(ENotDialing) \
    X(EDeviceNotSelected) X(EModemDetectedBusy) X(ENoDialtone) X(ENoCarrier) X(ENoAnswer)
#define TCCOMM_EACH_TRIGGER(X) X(ENoMoreTriggers) X(ETriggerTooLong) X(EBadTriggerHandle)
#define TCCOMM_EACH_PACKET(X) X(EInvalidProperty) X(EStringSizeError)
#define TCCOMM_EACH_PROTOCOL(X) X(ETimeout) X(ETooManyErrors) X(ESequenceError)
#define TCCOMM_EACH_INI(X) \
    X(EKeyTooLong) X(EDataTooLarge) X(EIniWrite) X(EIniRead) X(ERecordExists) X(ERecordNotFound) \
    X(EDatabaseFull) X(EDatabaseEmpty) X(EBadFieldList) X(EBadFieldForIndex)
#define TCCOMM_EACH_FAX(X) \
    X(EFaxBadFormat) X(EBadGraphicsFormat) X(EConvertAbort) X(EUnpackAbort) X(ECantMakeBitmap) \
    X(ENoImageLoaded) X(ENoImageBlockMarked) X(EInvalidPageNumber) X(EFaxBadMachine) \
    X(EFaxBadModemResult) X(EFaxTrainError) X(EFaxInitError) X(EFaxBusy) X(EFaxVoiceCall) \
    X(EFaxDataCall) X(EFaxNoDialTone) X(EFaxNoCarrier) X(EFaxSessionError) X(EFaxPageError) \
    X(EAlreadyMonitored)
// The telephony children in their fixed order: the first 84 take one code
// each from -13801 on (see exception_map.cpp).
#define TCCOMM_EACH_TAPI(X) \
    X(ETapiAllocated) X(ETapiBadDeviceID) X(ETapiBearerModeUnavail) X(ETapiCallUnavail) \
    X(ETapiCompletionOverrun) X(ETapiConferenceFull) X(ETapiDialBilling) X(ETapiDialDialtone) \
    X(ETapiDialPrompt) X(ETapiDialQuiet) X(ETapiIncompatibleApiVersion) \
    X(ETapiIncompatibleExtVersion) X(ETapiIniFileCorrupt) X(ETapiInUse) X(ETapiInvalAddress) \
    X(ETapiInvalAddressID) X(ETapiInvalAddressMode) X(ETapiInvalAddressState) \
    X(ETapiInvalAppHandle) X(ETapiInvalAppName) X(ETapiInvalBearerMode) \
    X(ETapiInvalCallComplMode) X(ETapiInvalCallHandle) X(ETapiInvalCallParams) \
    X(ETapiInvalCallPrivilege) X(ETapiInvalCallSelect) X(ETapiInvalCallState) \
    X(ETapiInvalCallStatelist) X(ETapiInvalCard) X(ETapiInvalCompletionID) \
    X(ETapiInvalConfCallHandle) X(ETapiInvalConsultCallHandle) X(ETapiInvalCountryCode) \
    X(ETapiInvalDeviceClass) X(ETapiInvalDeviceHandle) X(ETapiInvalDialParams) \
    X(ETapiInvalDigitList) X(ETapiInvalDigitMode) X(ETapiInvalDigits) X(ETapiInvalExtVersion) \
    X(ETapiInvalGroupID) X(ETapiInvalLineHandle) X(ETapiInvalLineState) X(ETapiInvalLocation) \
    X(ETapiInvalMediaList) X(ETapiInvalMediaMode) X(ETapiInvalMessageID) X(ETapiInvalParam) \
    X(ETapiInvalParkID) X(ETapiInvalParkMode) X(ETapiInvalPointer) X(ETapiInvalPrivSelect) \
    X(ETapiInvalRate) X(ETapiInvalRequestMode) X(ETapiInvalTerminalID) \
    X(ETapiInvalTerminalMode) X(ETapiInvalTimeout) X(ETapiInvalTone) X(ETapiInvalToneList) \
    X(ETapiInvalToneMode) X(ETapiInvalTransferMode) X(ETapiLineMapperFailed) \
    X(ETapiNoConference) X(ETapiNoDevice) X(ETapiNoDriver) X(ETapiNoMem) X(ETapiNoRequest) \
    X(ETapiNotOwner) X(ETapiNotRegistered) X(ETapiOperationFailed) X(ETapiOperationUnavail) \
    X(ETapiRateUnavail) X(ETapiResourceUnavail) X(ETapiRequestOverrun) \
    X(ETapiStructureTooSmall) X(ETapiTargetNotFound) X(ETapiTargetSelf) \
    X(ETapiUninitialized) X(ETapiUserUserInfoTooBig) X(ETapiReinit) X(ETapiAddressBlocked) \
    X(ETapiBillingRejected) X(ETapiInvalFeature) X(ETapiNoMultipleInstance)
#define TCCOMM_EACH_TAPI_TAIL(X) \
    X(ETapiBusy) X(ETapiNotSet) X(ETapiNoSelect) X(ETapiLoadFail) X(ETapiGetAddrFail) \
    X(ETapiUnexpected) X(ETapiVoiceNotSupported) X(ETapiWaveFail) X(ETapiTranslateFail) \
    X(EVoIPNotSupported)
#define TCCOMM_EACH_TERMINAL(X) X(ETermRangeError) X(ETermInvalidParameter) X(ETermTooLarge)

#define TCCOMM_CHILD_OF(Parent) TCCOMM_CHILD_##Parent
#define TCCOMM_CHILD_EGeneral(Name) TCCOMM_SERIAL_EXCEPTION(Name, EGeneral)
#define TCCOMM_CHILD_EOpenComm(Name) TCCOMM_SERIAL_EXCEPTION(Name, EOpenComm)
#define TCCOMM_CHILD_ESerialIO(Name) TCCOMM_SERIAL_EXCEPTION(Name, ESerialIO)
#define TCCOMM_CHILD_EModem(Name) TCCOMM_SERIAL_EXCEPTION(Name, EModem)
#define TCCOMM_CHILD_ETrigger(Name) TCCOMM_SERIAL_EXCEPTION(Name, ETrigger)
#define TCCOMM_CHILD_EPacket(Name) TCCOMM_SERIAL_EXCEPTION(Name, EPacket)
#define TCCOMM_CHILD_EProtocol(Name) TCCOMM_SERIAL_EXCEPTION(Name, EProtocol)
#define TCCOMM_CHILD_EINI(Name) TCCOMM_SERIAL_EXCEPTION(Name, EINI)
#define TCCOMM_CHILD_EFax(Name) TCCOMM_SERIAL_EXCEPTION(Name, EFax)
#define TCCOMM_CHILD_ETapi(Name) TCCOMM_SERIAL_EXCEPTION(Name, ETapi)
#define TCCOMM_CHILD_ETerminal(Name) TCCOMM_SERIAL_EXCEPTION(Name, ETerminal)

TCCOMM_EACH_GENERAL(TCCOMM_CHILD_OF(EGeneral))
TCCOMM_EACH_OPENCOMM(TCCOMM_CHILD_OF(EOpenComm))
TCCOMM_EACH_SERIALIO(TCCOMM_CHILD_OF(ESerialIO))
TCCOMM_EACH_MODEM(TCCOMM_CHILD_OF(EModem))
TCCOMM_EACH_TRIGGER(TCCOMM_CHILD_OF(ETrigger))
TCCOMM_EACH_PACKET(TCCOMM_CHILD_OF(EPacket))
TCCOMM_EACH_PROTOCOL(TCCOMM_CHILD_OF(EProtocol))
TCCOMM_EACH_INI(TCCOMM_CHILD_OF(EINI))
TCCOMM_EACH_FAX(TCCOMM_CHILD_OF(EFax))
TCCOMM_EACH_TAPI(TCCOMM_CHILD_OF(ETapi))
TCCOMM_EACH_TAPI_TAIL(TCCOMM_CHILD_OF(ETapi))
TCCOMM_EACH_TERMINAL(TCCOMM_CHILD_OF(ETerminal))
TCCOMM_SERIAL_EXCEPTION(ERasLoadFail, ERas)

// The XML branch carries stream codes of its own; ErrorCode stays 0.
class EStreamError : public EXML {
public:
    // The wide text is narrowed for the message, each character outside ASCII becoming '?'.
    EStreamError(int32_t Code, const std::wstring& Text);
    // The stream's own code; 0 for EParserError.
    int32_t StreamCode;
};

class EFilterError : public EStreamError {
public:
    EFilterError(int32_t Code, int32_t Line, int32_t Position, const std::wstring& Text);
    int32_t FilterLine;
    int32_t FilterPosition;
    // The wide text as given, before narrowing.
    std::wstring FilterText;
};

class EParserError : public EFilterError {
public:
    // Always stream code 0; the position is kept in FilterLine and FilterPosition.
    EParserError(int32_t Line, int32_t Position, const std::wstring& Text);
};

// Outside the serial tree: a code and a free text that becomes the message.
class EPagerException : public Exception {
public:
    // Not an ESerialException: XlatException ignores ErrorCode and returns -9999 for it.
    EPagerException(int32_t Code, std::string Message) : Exception(std::move(Message)), ErrorCode(Code) {}
    int32_t ErrorCode;
};

class EGSMPhoneException : public Exception {
public:
    // Same shape as EPagerException, and likewise read as -9999 by XlatException.
    EGSMPhoneException(int32_t Code, std::string Message) : Exception(std::move(Message)), ErrorCode(Code) {}
    int32_t ErrorCode;
};

// Raises the exception that belongs to a negative code, else returns the code.
// Nothing is raised while the sending component is loading its settings.
int32_t CheckException(const TComponent* Sender, int32_t Code);

// The code that an exception stands for.
int32_t XlatException(const std::exception& E);
