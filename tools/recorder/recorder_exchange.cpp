/*
 * Builds the recorder's Modbus read of a device's process value, picks the reply time-out for the
 * line, and turns what the port router collected into a recorder code and value. ReadReply handles
 * framing and checksum by communication mode. CheckRecorderReply then checks station, function,
 * body length and byte count itself. RecorderErrorText maps any code it yields, or a device
 * exception code, to the message shown for a device.
 */
#include "tools/recorder/recorder_exchange.h"

#include <array>
#include <utility>

#include "app/message_strings.h"
#include "app/modbus_frames.h"
#include "app/port1_router.h"
#include "tools/tools_constants.h"

namespace {
constexpr uint8_t ReadFunction = 0x03;
constexpr uint8_t ExceptionFlag = 0x80;
// A read answer of two registers: station, function, byte count, 4 bytes.
constexpr uint8_t AnswerByteCount = 2 * RecPvWords;
constexpr size_t AnswerBody = 3 + AnswerByteCount;
// An exception reply: station, function | 0x80, code.
constexpr size_t ExceptionBody = 3;
// The high byte of the process value when the controller reports a fault.
constexpr uint8_t FaultHighByte = 0x80;
constexpr int SlowestFastBaud = 9600;

// Device exception codes and the recorder's own codes share this one table, which
// RecorderErrorText searches.
constexpr std::pair<int, const char*> kTexts[] = {
    {1, MsgIllegalFunction},
    {2, MsgIllegalAddress},
    {3, MsgIllegalData},
    {4, MsgIllegalCommand},
    {11, MsgIllegalFrame},
    {12, MsgTooFewData},
    {13, MsgTooManyData},
    {14, MsgIllegalAscii},
    {RecTimedOut, MsgRxTimeoutError},
    {RecMismatch, MsgRxDataMismatch},
    {RecChecksumError, MsgReceivedChecksumError},
    {RecDeviceFail, MsgInputUnstable},
};

// The device's own exception codes that have a text; the rest cannot be
// told from the recorder's codes.
bool KnownException(int Code) { return (Code >= 1 && Code <= 4) || (Code >= 11 && Code <= 14); }
}  // namespace

std::vector<uint8_t> RecorderRequest(CommMode Mode, uint8_t Station) {
    // Read body: station, function 3, start register high and low byte, register count high byte 0
    // and low byte RecPvWords; FrameRequest frames it for Mode.
    const std::array<uint8_t, 6> body = {Station, ReadFunction, RecPvRegister >> 8, RecPvRegister & 0xFF, 0,
                                         RecPvWords};
    return FrameRequest(Mode, body);
}

int RecorderReplyTicksFor(CommMode Mode, int BaudRate) {
    if (Mode == CommMode::Ascii) return RecAsciiReplyTicks;
    // Example: RTU at 4800 baud gets RecSlowRtuReplyTicks, at 9600 or faster RecRtuReplyTicks.
    return BaudRate < SlowestFastBaud ? RecSlowRtuReplyTicks : RecRtuReplyTicks;
}

RecorderReply CheckRecorderReply(CommMode Mode, uint8_t Station, int Port1Result, std::span<const uint8_t> Raw) {
    if (Port1Result == Port1TimedOut) return {RecTimedOut};
    if (Port1Result != Port1Complete) return {RecMismatch};
    const ModbusReply reply = ReadReply(Mode, Raw);
    if (reply.Result == ModbusReply::Fault::Malformed) return {RecMismatch};
    if (reply.Result == ModbusReply::Fault::Checksum) return {RecChecksumError};
    const std::vector<uint8_t>& b = reply.Body;
    if (b[0] != Station) return {RecMismatch};
    if (b[1] == (ReadFunction | ExceptionFlag)) {
        if (b.size() != ExceptionBody) return {RecMismatch};
        // Example: body {Station, 0x83, 2} gives code 2; {Station, 0x83, 5} gives
        // RecUnknownException, since 5 has no text of its own.
        return {KnownException(b[2]) ? b[2] : RecUnknownException};
    }
    if (b[1] != ReadFunction || b.size() != AnswerBody || b[2] != AnswerByteCount) return {RecMismatch};
    if (b[3] == FaultHighByte) return {RecDeviceFail};
    // Big-endian and signed: high byte 0xFF with low byte 0xF6 gives -10, that is -1.0 in tenths.
    return {RecGood, static_cast<int16_t>(b[3] << 8 | b[4])};
}

std::string RecorderErrorText(int Device, int Code) {
    const char* text = MsgUnknowError;
    // There is no break, so a later entry with the same code would win; a code not in the table
    // keeps MsgUnknowError.
    for (const auto& [code, t] : kTexts)
        if (code == Code) text = t;
    return MsgDevice + std::to_string(Device) + " " + text;
}
