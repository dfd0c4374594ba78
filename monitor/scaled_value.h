#pragma once
// The one conversion of a controller's register word to the text the
// monitor shows.
#include <cstdint>
#include <string>

// Decimals selector of the value texts: 0-3 decimals, or tenths shown as a
// rounded whole number.
inline constexpr uint16_t TenthsRounded = 255;

// Model 'A' holds no decimal point: its input type decides one decimal, or
// tenths shown rounded.
uint16_t InputDecimalsA(uint32_t InputType);

// Models 'B', 'C' and 'G': the decimals of a slot whose decimal point
// (0-3) is Point and whose unit is Unit. A temperature ("F", "C") without a
// point is held in tenths and shown rounded.
uint16_t PointDecimals(uint16_t Point, uint16_t Unit);

// Value is a 16-bit word, 32768 and up negative; Decimals 0-3 or
// TenthsRounded. A negative value starts with "- "; any other selector gives
// an empty text.
std::string FormatScaledValue(uint32_t Value, int Decimals);
// The same for a number as it is, however large.
std::string FormatScaledNumber(int64_t Value, int Decimals);

// A register word as a signed number.
inline int SignedWord(uint32_t Value) { return static_cast<int16_t>(static_cast<uint16_t>(Value)); }
