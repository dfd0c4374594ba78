/*
 * Keeps the protocol word in LinkState current. Activate takes it from the settings file or
 * proposes the default once, and both menu entries run the settings window through RunAs, which
 * decodes the word the window leaves.
 */
#include "app/pc_settings.h"

#include <utility>

#include "app/settings_file.h"

PcSettings::PcSettings(LinkState& State, std::filesystem::path Dir) : state_(State), dir_(std::move(Dir)) {}

void PcSettings::RunPcSettings() {
    chosen_ = true;
    RunAs(ProtocolDialogKind::PcSettings);
}

void PcSettings::RunControllerProtocol() { RunAs(ProtocolDialogKind::ControllerProtocol); }

void PcSettings::RunAs(ProtocolDialogKind Mode) {
    state_.MainPortToTerminal = false;
    state_.ProtocolDialogMode = Mode;
    RunSettingsWindow();
    DecodeProtocolCode(state_.Settings);
    state_.MainPortToTerminal = true;
}

void PcSettings::Activate() {
    if (const auto code = ReadSettingsFile(dir_)) {
        state_.SettingsFileFound = true;
        state_.Settings.ProtocolCode = *code;
    } else {
        state_.SettingsFileFound = false;
        if (!chosen_) {
            state_.Settings.ProtocolCode = DefaultProtocolCode(state_.ComPresent);
            // Without a settings window chosen_ stays false, so the default is proposed again at
            // the next activation.
            if (RunSettingsWindow) RunPcSettings();
        }
    }
    DecodeProtocolCode(state_.Settings);
}
