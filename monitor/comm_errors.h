#pragma once
// The texts of the monitor's communication errors.
#include <cstdint>
#include <string>

// The ErrMessage text of a format (80), checksum (81), time-out (83) or
// write compare (84) error; empty for other codes.
const char* CommErrorText(int Code);

// An exception reply's text: "Write error : " for the replies to writes
// (0xE8, 0x86), " Read error : " for 0x83 and 0xE7, then the text of the
// exception code.
std::string ExceptionReplyText(uint8_t Function, uint8_t ExceptionCode);

// 0x83, 0xE7 and 0xE8 are the exception replies the monitor shows with
// their code (0x86 to a write is taken as its echo).
bool CountedException(uint8_t Function);

// What the user is told when a transfer stops at a step that the
// controller keeps refusing or not taking: Transfer names the transfer,
// Where the step (StepWhere or MenuItemWhere), Answer the controller's
// answer as the monitor words it, Left what was kept.
std::string StepFailedText(const char* Transfer, const std::string& Where, uint16_t Register,
                           const std::string& Answer, const char* Left);
// What the user is told when the controller of Device ("DEVICE n") stops
// answering during a transfer, at the step of Where and Register.
std::string NoAnswerText(const std::string& Device, const char* Transfer, const std::string& Where,
                         uint16_t Register, const char* Left);
// " stopped at step n of m", n counted from 1.
std::string StepWhere(int Step, int Steps);
// " stopped at menu item P" and the item's number.
std::string MenuItemWhere(int Number);
