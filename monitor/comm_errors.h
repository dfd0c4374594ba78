#pragma once
// The texts of the monitor's communication errors.
#include <cstdint>
#include <string>

// The ErrMessage text of a format (80), checksum (81), time-out (83) or
// write compare (84) error; empty for other codes.
const char* CommErrorText(int Code);

// An exception reply's text: "Write error : " for 0xE8, " Read error : " for
// 0x83 and 0xE7, then the text of the exception code.
std::string ExceptionReplyText(uint8_t Function, uint8_t ExceptionCode);

// 0x83, 0xE7 and 0xE8 are exception replies the monitor counts; 0xE8 as a
// write error, the others as read errors.
bool CountedException(uint8_t Function);
bool WriteException(uint8_t Function);
