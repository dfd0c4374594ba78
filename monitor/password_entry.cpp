/*
 * Turns the dialog's typed text into one security-key write for the controller the dialog was
 * opened over. Open takes the register, slot and station; Close parses the text, checks that this
 * controller is still selected, running and at the same station, then queues the key through
 * QueueWrite as a security write. Every path that queues nothing goes through Release, which shows
 * model 'C''s key states again.
 */
#include "monitor/password_entry.h"

#include <algorithm>

#include "app/frame_helpers.h"
#include "monitor/model_layouts.h"
#include "monitor/parameter_writes.h"

namespace {
constexpr size_t PasswordDigits = 4;

bool HexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }
}  // namespace

std::optional<uint16_t> PasswordWord(std::string_view Text) {
    if (Text.size() != PasswordDigits || !std::all_of(Text.begin(), Text.end(), HexDigit)) return std::nullopt;
    // The first two digits give the high byte and the last two the low: "12AB" becomes 0x12AB.
    return static_cast<uint16_t>(HexPairToByte(Text[0], Text[1]) << 8 | HexPairToByte(Text[2], Text[3]));
}

void PasswordEntry::Open() {
    // Taken now: a later level check never sends this key elsewhere.
    register_ = state_.PasswordRegister;
    slot_ = state_.SelectedSlot;
    station_ = IsSlot(slot_) ? state_.SlotAddress[slot_] : 0;
}

std::string PasswordEntry::Change(std::string_view Text) {
    // One character outside 0-9 and A-F empties the whole text, lower case included.
    PasswordText = std::all_of(Text.begin(), Text.end(), HexDigit) ? std::string(Text) : std::string();
    return PasswordText;
}

PanelChanges PasswordEntry::Close(std::string_view Text) {
    PasswordText = Text;
    const std::optional<uint16_t> key = PasswordWord(PasswordText);
    PasswordText.clear();
    if (!key) return Release();
    MonitorState& s = state_;
    if (s.SelectedSlot != slot_ || !SlotRuns(s, slot_) || s.SlotAddress[slot_] != station_) {
        view_.TellUser(MsgPasswordDeviceChanged);
        return Release();
    }
    if (!QueueWrite(s, view_, register_, *key, false)) return Release();
    s.SecurityWrite = true;
    // The choice stays on screen until the controller has taken the key.
    s.KeyChoiceHeld = false;
    return {};
}

PanelChanges PasswordEntry::Dismiss() {
    PasswordText.clear();
    return Release();
}

PanelChanges PasswordEntry::Release() {
    state_.KeyChoiceHeld = false;
    if (ModelOf(state_, state_.SelectedSlot) != ModelC) return {};
    return ShowSecurityState(state_);
}
