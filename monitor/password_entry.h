#pragma once
// What the controller password dialog TKRVPassword does, without its
// widgets: the four hex digits typed, the security register they are for
// (taken when the dialog opens), and the write its close queues. The key
// is kept only until it is queued or the dialog closes, and never shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"
#include "monitor/panel_changes.h"

// Four hex digits (upper case) as the 16-bit key; nothing for another text.
std::optional<uint16_t> PasswordWord(std::string_view Text);

class PasswordEntry {
public:
    PasswordEntry(MonitorState& State, MonitorView& View) : state_(State), view_(View) {}

    // The dialog opens for PasswordRegister of the selected controller.
    void Open();
    // The edit's text changed: what it keeps (nothing once a character is
    // not a hex digit). OK is offered exactly for four characters.
    std::string Change(std::string_view Text);
    static bool OkOffered(std::string_view Text) { return Text.size() == 4; }
    // The dialog closes with the edit's text: four hex digits become the
    // password write; anything shorter sends nothing. Either way the key
    // lists show the controller's state again once no password is on its
    // way (the changes returned), and the caller empties the edit.
    PanelChanges Close(std::string_view Text);
    // The dialog goes without a word from the user (its window closed).
    PanelChanges Dismiss();

private:
    PanelChanges Release();

    MonitorState& state_;
    MonitorView& view_;
    // The text of the dialog's edit as last seen.
    std::string PasswordText;
    // The register, and the controller (slot and station) it is for.
    int register_ = 0;
    int slot_ = NoSlot;
    uint16_t station_ = 0;
};
