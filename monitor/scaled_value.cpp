#include "monitor/scaled_value.h"

#include <cstdio>

std::string FormatScaledValue(uint32_t Value, int Decimals) {
    const uint32_t word = Value & 0xFFFF;
    const bool negative = word >= 0x8000;
    const uint32_t magnitude = negative ? (word ^ 0xFFFF) + 1 : word;
    char text[16];
    switch (Decimals) {
    case TenthsRounded: std::snprintf(text, sizeof text, "%u", (magnitude + 5) / 10); break;
    case 0: std::snprintf(text, sizeof text, "%u", magnitude); break;
    case 1: std::snprintf(text, sizeof text, "%u.%u", magnitude / 10, magnitude % 10); break;
    case 2: std::snprintf(text, sizeof text, "%u.%02u", magnitude / 100, magnitude % 100); break;
    case 3: std::snprintf(text, sizeof text, "%u.%03u", magnitude / 1000, magnitude % 1000); break;
    default: return {};
    }
    return negative ? std::string("- ") + text : std::string(text);
}

uint16_t InputDecimalsA(uint32_t InputType) {
    // "K-Type2", "J-Type2", "T-Type2", "JPt100-1", "JPt100-2", "Pt100-2", "Pt100-3"
    constexpr uint32_t oneDecimal[] = {1, 3, 5, 11, 12, 14, 15};
    for (uint32_t code : oneDecimal)
        if (InputType == code) return 1;
    return TenthsRounded;
}
