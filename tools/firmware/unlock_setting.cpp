/*
 * Reads the flash unlock key from the FwUnlockSetting environment variable as exactly four hex
 * digits, giving FwDefaultUnlockValue when the variable is unset or empty.
 */
#include "tools/firmware/unlock_setting.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "tools/tools_constants.h"

std::optional<uint16_t> UnlockValueSetting() {
    const char* setting = std::getenv(FwUnlockSetting);
    if (!setting || !*setting) return FwDefaultUnlockValue;
    const std::string_view text(setting);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Four hex digits top out at FFFF, so the cast cannot wrap; "7E5", "0x7E" or "7E5G" all give
    // nothing.
    if (text.size() != 4 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<uint16_t>(value);
}
