#pragma once
// The line formats of the bus scan and the controller protocol change. A
// format is one index (ScanIndex, 0-119) of five digits, fastest first,
// each digit the place of its value in the order the scan tries them:
// baud 9600, 19200, 38400, 4800, 2400; parity odd, even, none; data bits
// 7, 8; stop bits 1, 2; framing ASCII, RTU. No widgets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/comm_settings.h"

enum class FormatDigit { Baud, Parity, DataBits, StopBits, Framing };
inline constexpr int FormatDigitCount = 5;
// One past the last format index.
inline constexpr int FormatCount = 120;

// Each digit known or not, in the order of FormatDigit.
using FormatDigits = std::array<std::optional<int>, FormatDigitCount>;

int RadixOf(FormatDigit Digit);
int DigitOf(int Index, FormatDigit Digit);
int WithDigit(int Index, FormatDigit Digit, int Value);
CommMode FramingOf(int Index);

// The fields of the settings word for a format, COM port 0.
SettingsFields FieldsOf(int Index);
// The digits of the settings word's fields; a field the scan has no value
// for (baud index 5-7, parity 3) is not known.
FormatDigits DigitsOf(const SettingsFields& Fields);
// The index of digits that are all known.
std::optional<int> IndexOf(const FormatDigits& Digits);

// The digits as a controller takes them: RTU with 8 data bits, 8 data bits
// with parity with 1 stop bit, 7 data bits without parity with 2 stop bits.
// Only known digits are looked at and changed.
FormatDigits ControllerFraming(FormatDigits Digits);

// The line of a format on COM port ComPort, decoded as the tools apply it.
CommSettings LineOf(int Index, int ComPort);

// Characters on the line for one byte of a format: start bit, data bits,
// parity bit, stop bits.
int BitsPerCharacter(int Index);
// How long Bytes take on the line in a format, in whole milliseconds.
int WireMs(int Index, size_t Bytes);

// The scan's status text, 23 characters: "COM01, 9600,7,O,1,ASCII". RTU
// reads "  RTU" for the format a scan starts in and "RTU  " for the later
// ones (RtuFirst).
std::string ScanStatusText(int ComPort, int Index, bool RtuFirst);
// Where the format begins in the status text (" 9600,7,O,1,ASCII").
inline constexpr size_t StatusFormatAt = 6;
