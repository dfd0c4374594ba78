#pragma once
// Numbers to and from the texts shown in the windows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What StrToScaledInt gives for a text it cannot take.
inline constexpr int32_t ScaledIntError = -32761;

// value as exactly n decimal digits, zero-padded on the left. A value that does not
// fit is clamped to 0 .. 10^n - 1; n below 1 gives "".
std::string IntToDecFixed(int value, int n);

// A register word as signed text: " 123" below 32768, else "-" and 65536 - w.
std::string WordToSignedStr(uint16_t w);

// A decimal text with up to d fraction digits, times 10^d: "12.5" with d = 2 is 1250.
// Leading blanks and one '-' may come first; fraction digits past the d-th are
// ignored and missing ones count as 0. Any other character, or a scaled value
// outside -32768 .. 65535 (what a signed or unsigned 16-bit register can hold),
// gives ScaledIntError.
int32_t StrToScaledInt(std::string_view text, int d);

// A number the user typed, read as StrToScaledInt reads it but without the
// range check, and stricter: everything after the point must be digits (the
// ones past the d-th are ignored), so that "1.5e3" or "1.2.3" is no number.
// Nothing for a text that is no number, else the scaled value, which stops
// growing beyond +-10^9.
std::optional<int64_t> ScaledDecimal(std::string_view text, int d);

// A scaled value as a decimal text with d fraction digits: -32768 with d = 2
// is "-327.68"; d below 1 gives the whole number.
std::string ScaledText(int64_t value, int d);

// What the user is told when a value typed is beyond what it may be: the
// range, Lowest and Highest scaled with d fraction digits as ScaledText
// shows them.
std::string ValueRangeMessage(int64_t Lowest, int64_t Highest, int d);

// text left-padded with '0' to width (a longer text is kept whole); "" when any
// of the first width characters is not an upper-case hex digit. width below 1
// returns the text unchanged.
std::string PadHex(std::string_view text, int width);

// One '0' for each character from the first non-digit (after leading blanks and
// one '-') to the end: appended to a decimal text, it supplies the fraction
// digits that StrToScaledInt reads.
std::string DecimalZeroMask(std::string_view text);
