/*
 * Turns the layer's negative result codes into thrown exceptions and back. CheckException goes in
 * a fixed order: success, or a loading sender, returns the code, and -8 and the run-time band
 * -2..-162 are handled directly. After that, FindRaiser looks in a table of single codes, then in
 * runs of consecutive codes, then in the telephony range, and a code found nowhere becomes a plain
 * ESerialException that keeps its value. Each table entry is a Raise instantiation, so the class's
 * message comes from the message table. XlatException reverses the mapping for a caught exception.
 */
#include "serial/exceptions.h"

#include <iterator>
#include <new>

#include "serial/component.h"
#include "serial/error_codes.h"
#include "serial/messages.h"

namespace {
// Message of a code no table maps; the code itself still travels in ErrorCode.
constexpr const char* kUnknownText = "Serial layer exception";

// Keeps each wide character below 128 and writes '?' for every other, so a text of A followed by
// an accented letter becomes "A?".
std::string NarrowText(const std::wstring& Text) {
    std::string s;
    for (wchar_t c : Text) s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

using Raiser = void (*)(int32_t);

// Each instantiation throws class E built from the code alone, which gives E the message text of
// that code.
template <class E>
[[noreturn]] void Raise(int32_t Code) {
    throw E(Code);
}

// Turns a class list macro into raisers in the macro's order; the comma after the last entry is
// allowed in an initializer.
#define TCCOMM_RAISER(Name) &Raise<Name>,
constexpr Raiser kOpenComm[] = {TCCOMM_EACH_OPENCOMM(TCCOMM_RAISER)};
// Listed by hand because TCCOMM_EACH_SERIALIO starts with ENullApi, whose -3001 is a single code,
// so this run starts at ERegisterHandlerFailed for -3003.
constexpr Raiser kSerialIO[] = {&Raise<ERegisterHandlerFailed>, &Raise<EPutBlockFail>,
                                &Raise<EGetBlockFail>,          &Raise<EOutputBufferTooSmall>,
                                &Raise<EBufferIsEmpty>,         &Raise<ETracingNotEnabled>,
                                &Raise<ELoggingNotEnabled>,     &Raise<EBaseAddressNotSet>};
// The order is fixed here rather than taken from TCCOMM_EACH_MODEM, because position gives the
// code: -4004 raises ENotDialing.
constexpr Raiser kModem[] = {&Raise<EModemNotStarted>,     &Raise<EModemBusy>,
                             &Raise<EModemNotDialing>,     &Raise<ENotDialing>,
                             &Raise<EAlreadyDialing>,      &Raise<EModemNotResponding>,
                             &Raise<EModemRejectedCommand>, &Raise<EModemStatusMismatch>};
constexpr Raiser kTrigger[] = {TCCOMM_EACH_TRIGGER(TCCOMM_RAISER)};
// Two fax runs: -8001 to -8005 here and, after a gap, -8060 to -8070 in the next.
constexpr Raiser kFax1[] = {&Raise<EFaxBadFormat>, &Raise<EBadGraphicsFormat>, &Raise<EConvertAbort>,
                            &Raise<EUnpackAbort>, &Raise<ECantMakeBitmap>};
constexpr Raiser kFax2[] = {&Raise<EFaxBadMachine>, &Raise<EFaxBadModemResult>, &Raise<EFaxTrainError>,
                            &Raise<EFaxInitError>,  &Raise<EFaxBusy>,           &Raise<EFaxVoiceCall>,
                            &Raise<EFaxDataCall>,   &Raise<EFaxNoDialTone>,     &Raise<EFaxNoCarrier>,
                            &Raise<EFaxSessionError>, &Raise<EFaxPageError>};
constexpr Raiser kTapi[] = {TCCOMM_EACH_TAPI(TCCOMM_RAISER)};
// The first five of TCCOMM_EACH_TAPI_TAIL, taking -13928 to -13932; three later ones are single
// codes.
constexpr Raiser kTapiTail[] = {&Raise<ETapiBusy>, &Raise<ETapiNotSet>, &Raise<ETapiNoSelect>,
                                &Raise<ETapiLoadFail>, &Raise<ETapiGetAddrFail>};
#undef TCCOMM_RAISER

struct Single {
    int32_t Code;
    Raiser Raise;
};

// Searched before the runs, so an entry here wins over any run covering the same code. -7003,
// -7006 and -7012 all raise EInternal, each still with its own ErrorCode and message text.
constexpr Single kSingles[] = {
    {-1002, &Raise<EBadArgument>},     {-1003, &Raise<EGotQuitMsg>},
    {-1004, &Raise<EBufferTooBig>},    {-1005, &Raise<EPortNotAssigned>},
    {-1006, &Raise<EInternal>},        {-7003, &Raise<EInternal>},
    {-7006, &Raise<EInternal>},        {-7012, &Raise<EInternal>},
    {-1007, &Raise<EModemNotAssigned>}, {-1008, &Raise<EPhonebookNotAssigned>},
    {-1009, &Raise<ECannotUseWithWinSock>}, {-3001, &Raise<ENullApi>},
    {-6006, &Raise<EProtocol>},        {-6008, &Raise<EProtocol>},
    {-6009, &Raise<EProtocol>},        {-7001, &Raise<EKeyTooLong>},
    {-7002, &Raise<EDataTooLarge>},    {-7004, &Raise<EIniWrite>},
    {-7005, &Raise<EIniRead>},         {-7007, &Raise<ERecordExists>},
    {-7008, &Raise<ERecordNotFound>},  {-7010, &Raise<EDatabaseFull>},
    {-7011, &Raise<EDatabaseEmpty>},   {-7013, &Raise<EBadFieldList>},
    {-7014, &Raise<EBadFieldForIndex>}, {-8053, &Raise<EInvalidPageNumber>},
    {-13935, &Raise<ETapiVoiceNotSupported>}, {-13936, &Raise<ETapiWaveFail>},
    {-13942, &Raise<ETapiTranslateFail>}, {-13980, &Raise<ERasLoadFail>},
};

struct Run {
    int32_t First;  // codes First, First-1, ... raise the classes in order
    const Raiser* Classes;
    int32_t Count;
};

// Example: -2003 lies in the first run (-2001 down to -2012) and takes index -2001 - (-2003) = 2,
// EByteSize.
constexpr Run kRuns[] = {
    {-2001, kOpenComm, static_cast<int32_t>(std::size(kOpenComm))},
    {-3003, kSerialIO, static_cast<int32_t>(std::size(kSerialIO))},
    {-4001, kModem, static_cast<int32_t>(std::size(kModem))},
    {-5001, kTrigger, static_cast<int32_t>(std::size(kTrigger))},
    {-8001, kFax1, static_cast<int32_t>(std::size(kFax1))},
    {-8060, kFax2, static_cast<int32_t>(std::size(kFax2))},
    {-13928, kTapiTail, static_cast<int32_t>(std::size(kTapiTail))},
};

// The telephony codes -13801..-13886 skip -13804 and -13849.
Raiser TapiRaiser(int32_t Code) {
    if (Code > -13801 || Code < -13886 || Code == -13804 || Code == -13849) return nullptr;
    // Example: -13850 starts at index 49, loses one for the gap at -13804 and one for -13849, and
    // takes index 47, ETapiInvalParam; -13886 reaches 83, the last of the 84 entries.
    int32_t index = -13801 - Code;
    if (Code < -13804) --index;
    if (Code < -13849) --index;
    return kTapi[index];
}

// Null when no table holds the code.
Raiser FindRaiser(int32_t Code) {
    for (const Single& s : kSingles)
        if (s.Code == Code) return s.Raise;
    for (const Run& r : kRuns)
        if (Code <= r.First && Code > r.First - r.Count) return r.Classes[r.First - Code];
    return TapiRaiser(Code);
}
}  // namespace

// The message is the text of the code's absolute value narrowed to int16_t, while ErrorCode keeps
// the signed code.
ESerialException::ESerialException(int32_t Code, bool)
    : Exception(LoadMessageStr(static_cast<int16_t>(MapCodeToStringID(Code)))), ErrorCode(Code) {}

// Goes through the protected constructor with code 0.
ESerialException ESerialException::CreateUnknown(std::string Message, uint8_t) {
    return ESerialException(std::move(Message), 0);
}

// Passes 0 as the code to the inherited protected constructor, so ErrorCode stays 0 and the
// stream's code lives only in StreamCode.
EStreamError::EStreamError(int32_t Code, const std::wstring& Text) : EXML(NarrowText(Text), 0), StreamCode(Code) {}

EFilterError::EFilterError(int32_t Code, int32_t Line, int32_t Position, const std::wstring& Text)
    : EStreamError(Code, Text), FilterLine(Line), FilterPosition(Position), FilterText(Text) {}

EParserError::EParserError(int32_t Line, int32_t Position, const std::wstring& Text)
    : EFilterError(0, Line, Position, Text) {}

int32_t CheckException(const TComponent* Sender, int32_t Code) {
    // Non-negative codes come back unchanged, and so does any code while the sender is loading; a
    // null sender never holds anything back.
    if (Code >= 0 || (Sender && Sender->Loading())) return Code;
    // Checked before the band below, which also contains -8.
    if (Code == secOutOfMemory) throw EOutOfMemory();
    // Raised with the positive number; XlatException negates it back.
    if (Code <= -2 && Code >= -162) throw EInOutError(LoadMessageStr(static_cast<int16_t>(-Code)), -Code);
    // A found raiser throws and never returns here.
    if (Raiser raise = FindRaiser(Code)) raise(Code);
    // No class of its own: keep the real code so the failure is never read as success.
    throw ESerialException(kUnknownText, Code);
}

int32_t XlatException(const std::exception& E) {
    // Covers every class derived from ESerialException, the XML branch included, whose ErrorCode
    // is 0.
    if (auto* s = dynamic_cast<const ESerialException*>(&E)) return s->ErrorCode;
    if (auto* io = dynamic_cast<const EInOutError*>(&E)) return -io->ErrorCode;
    if (dynamic_cast<const EOutOfMemory*>(&E) || dynamic_cast<const std::bad_alloc*>(&E)) return secOutOfMemory;
    // Any other exception, EPagerException and EGSMPhoneException among them, maps to -9999, a
    // code none of the tables holds.
    return -9999;
}
