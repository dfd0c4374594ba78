/*
 * Builds the user-facing texts for communication errors, exception replies and stopped transfers
 * by joining message strings. The phrases from StepWhere and MenuItemWhere fill the Where argument
 * of the stopped-transfer and no-answer texts.
 */
#include "monitor/comm_errors.h"

#include "app/frame_helpers.h"
#include "app/message_strings.h"
#include "monitor/monitor_constants.h"

namespace {
// Codes 1-4 and 11-14 have their own texts; any other code, including 0 and 5-10, falls to the
// unknown-error text.
const char* ExceptionCodeText(uint8_t Code) {
    switch (Code) {
    case 1: return MsgIllegalFunction;
    case 2: return MsgIllegalAddress;
    case 3: return MsgIllegalData;
    case 4: return MsgIllegalCommand;
    case 11: return MsgIllegalFrame;
    case 12: return MsgTooFewData;
    case 13: return MsgTooManyData;
    case 14: return MsgIllegalAscii;
    default: return MsgUnknowError;
    }
}

// Picks the prefix: only these two write exception replies get the write-error text, and every
// other function gets the read-error text.
bool WriteException(uint8_t Function) { return Function == FnWrite68Exception || Function == FnWriteException; }

// " (register 0x" and the register in four hex digits.
std::string RegisterText(uint16_t Register) {
    // High byte first, so register 0x474C yields the text for 0x47 followed by the text for 0x4C.
    return MsgStepRegister + ByteToHex(static_cast<uint8_t>(Register >> 8)) +
           ByteToHex(static_cast<uint8_t>(Register & 0xFF));
}
}  // namespace

const char* CommErrorText(int Code) {
    switch (Code) {
    case CommErrFormat: return MsgRcvFormatError;
    case CommErrChecksum: return MsgReceivedChecksumError;
    case CommErrTimeout: return MsgRxTimeoutError;
    case CommErrCompare: return MsgWriteCompareFail;
    default: return "";
    }
}

bool CountedException(uint8_t Function) {
    return Function == FnReadException || Function == FnIdentifyException || Function == FnWrite68Exception;
}

std::string ExceptionReplyText(uint8_t Function, uint8_t ExceptionCode) {
    return std::string(WriteException(Function) ? MsgWriteErrorPrefix : MsgReadErrorPrefix) +
           ExceptionCodeText(ExceptionCode);
}

std::string StepFailedText(const char* Transfer, const std::string& Where, uint16_t Register,
                           const std::string& Answer, const char* Left) {
    return Transfer + Where + RegisterText(Register) + MsgControllerAnswered + Answer + MsgAnswerEnd + Left;
}

std::string NoAnswerText(const std::string& Device, const char* Transfer, const std::string& Where,
                         uint16_t Register, const char* Left) {
    return Device + MsgNoAnswerStopped + Transfer + Where + RegisterText(Register) + MsgNoAnswerStepEnd + Left;
}

std::string StepWhere(int Step, int Steps) {
    // Step counts from 0, so Step 4 with Steps 99 reads as step 5 of 99.
    return MsgStoppedAtStep + std::to_string(Step + 1) + MsgStepOf + std::to_string(Steps);
}

std::string MenuItemWhere(int Number) { return MsgStoppedAtMenuItem + std::to_string(Number); }
