#pragma once
// The key that unlocks a DOR's flash for the update: the setting
// TCCOMM_FW_UNLOCK (four hex digits), 7E51 when it is not set.
#include <cstdint>
#include <optional>

// Nothing when the setting is present but not four hex digits.
std::optional<uint16_t> UnlockValueSetting();
