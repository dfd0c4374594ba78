/*
 * Turns a controller's register word into display text with a chosen number of decimals, and picks
 * those decimals from a model's input type, or from its point and unit.
 */
#include "monitor/scaled_value.h"

#include <cstdio>

namespace {
// Units: "F", "C", then "EU".
constexpr uint16_t UnitEu = 2;
}  // namespace

std::string FormatScaledNumber(int64_t Value, int Decimals) {
    const bool negative = Value < 0;
    // Negated in unsigned arithmetic, so even the most negative int64 has a magnitude; the sign is
    // put back as text.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    char text[48];
    switch (Decimals) {
    case TenthsRounded:
        // Rounds half up on the magnitude: 1234 gives 123, and 1235 gives 124.
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>((magnitude + 5) / 10));
        break;
    case 0: std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(magnitude)); break;
    case 1:
    case 2:
    case 3: {
        uint64_t unit = 1;
        for (int k = 0; k < Decimals; ++k) unit *= 10;
        // The %0* pad keeps the fraction's leading zeros: 5 with 2 decimals gives 0.05.
        std::snprintf(text, sizeof text, "%llu.%0*llu", static_cast<unsigned long long>(magnitude / unit), Decimals,
                      static_cast<unsigned long long>(magnitude % unit));
        break;
    }
    default: return {};
    }
    return negative ? std::string("- ") + text : std::string(text);
}

std::string FormatScaledValue(uint32_t Value, int Decimals) { return FormatScaledNumber(SignedWord(Value), Decimals); }

// Point 0 with unit 0 or 1 gives tenths shown rounded, while EU with point 0 stays at 0 decimals.
uint16_t PointDecimals(uint16_t Point, uint16_t Unit) { return Point == 0 && Unit < UnitEu ? TenthsRounded : Point; }

uint16_t InputDecimalsA(uint32_t InputType) {
    // "K-Type2", "J-Type2", "T-Type2", "JPt100-1", "JPt100-2", "Pt100-2", "Pt100-3"
    constexpr uint32_t oneDecimal[] = {1, 3, 5, 11, 12, 14, 15};
    for (uint32_t code : oneDecimal)
        if (InputType == code) return 1;
    return TenthsRounded;
}
