/*
 * Converts between numbers and the fixed-width, signed, scaled-decimal and hex texts the windows
 * show. ReadScaled turns a text into an integer times 10^d for both the strict ScaledDecimal and
 * the range-checked StrToScaledInt. ScaledText writes such a value back, and ValueRangeMessage
 * builds on it. SkipSign serves both the parser and DecimalZeroMask.
 */
#include "app/number_text.h"

#include <algorithm>

#include "app/message_strings.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsUpperHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F');
}

// Start of the digits: past leading blanks and one '-'.
size_t SkipSign(std::string_view text, bool* negative) {
    // With an empty or all-blank text the index is past the end, and negative stays as the caller
    // set it.
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return text.size();
    *negative = text[i] == '-';
    return *negative ? i + 1 : i;
}
}  // namespace

std::string IntToDecFixed(int value, int n) {
    if (n < 1) return {};
    value = std::max(value, 0);
    // Ten digits hold any int.
    if (n < 10) {
        int limit = 1;
        for (int k = 0; k < n; ++k) limit *= 10;
        // Example: 1234 with n = 3 clamps to 999, so the padding count below never goes negative.
        value = std::min(value, limit - 1);
    }
    std::string digits = std::to_string(value);
    return std::string(static_cast<size_t>(n) - digits.size(), '0') + digits;
}

std::string WordToSignedStr(uint16_t w) {
    if (w < 32768) return " " + std::to_string(w);
    // Example: 65535 gives "-1" and 32768 gives "-32768".
    return "-" + std::to_string(65536 - w);
}

namespace {
// The scaled value of a decimal text. Typed: every character after the point
// is a digit, not only the first d.
std::optional<int64_t> ReadScaled(std::string_view text, int d, bool Typed) {
    // Past this the value cannot be a register value; holding the accumulator
    // here keeps long digit strings from overflowing it.
    constexpr int64_t kCeiling = 1'000'000'000;
    bool negative = false;
    size_t i = SkipSign(text, &negative);
    int64_t n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) n = std::min(n * 10 + (text[i] - '0'), kCeiling);

    std::string_view fraction;
    if (i < text.size()) {
        if (text[i] != '.') return std::nullopt;
        const std::string_view after = text.substr(i + 1);
        if (Typed && !std::all_of(after.begin(), after.end(), IsDigit)) return std::nullopt;
        // When not Typed, only the first d characters after the point must be digits: "1.5e3" with
        // d = 1 reads as 15.
        fraction = after.substr(0, static_cast<size_t>(std::max(d, 0)));
        if (!std::all_of(fraction.begin(), fraction.end(), IsDigit)) return std::nullopt;
    }
    // Example: "12.5" with d = 2 reads 12 above, then appends 5 and a 0 for the missing digit,
    // giving 1250.
    for (int k = 0; k < d; ++k) {
        const int digit = static_cast<size_t>(k) < fraction.size() ? fraction[static_cast<size_t>(k)] - '0' : 0;
        n = std::min(n * 10 + digit, kCeiling);
    }
    return negative ? -n : n;
}
}  // namespace

std::optional<int64_t> ScaledDecimal(std::string_view text, int d) { return ReadScaled(text, d, true); }

int32_t StrToScaledInt(std::string_view text, int d) {
    const std::optional<int64_t> n = ReadScaled(text, d, false);
    if (!n || *n < -32768 || *n > 65535) return ScaledIntError;
    return static_cast<int32_t>(*n);
}

std::string ScaledText(int64_t value, int d) {
    // The negation is done in unsigned arithmetic so that the lowest int64_t still has a
    // magnitude.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (d > 0) {
        const auto places = static_cast<size_t>(d);
        // Example: 5 with d = 2 becomes "005" and then "0.05", so one digit always stands before
        // the point.
        if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
        digits.insert(digits.size() - places, 1, '.');
    }
    return value < 0 ? "-" + digits : digits;
}

std::string ValueRangeMessage(int64_t Lowest, int64_t Highest, int d) {
    return MsgValueRangeFrom + ScaledText(Lowest, d) + MsgValueRangeTo + ScaledText(Highest, d) + MsgValueRangeEnd;
}

std::string PadHex(std::string_view text, int width) {
    std::string padded(text);
    if (width < 1) return padded;
    const auto w = static_cast<size_t>(width);
    if (padded.size() < w) padded.insert(0, w - padded.size(), '0');
    // Only the first width characters are checked, and lower-case digits give "". Example: "1A"
    // with width 4 is "001A".
    if (!std::all_of(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(w), IsUpperHexDigit)) return {};
    return padded;
}

std::string DecimalZeroMask(std::string_view text) {
    bool negative = false;
    size_t i = SkipSign(text, &negative);
    while (i < text.size() && IsDigit(text[i])) ++i;
    // Example: "12.5" stops at the point and gives "00"; "12" gives "".
    return std::string(text.size() - i, '0');
}
