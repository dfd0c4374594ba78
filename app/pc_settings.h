#pragma once
// The PC line settings in force: taken from the settings file each time the
// main window is activated, or chosen in the settings window.
#include <filesystem>
#include <functional>

#include "app/link_state.h"

class PcSettings {
public:
    // Dir: the folder of the settings file (the working directory).
    PcSettings(LinkState& State, std::filesystem::path Dir);

    // Shows the settings window modally; it leaves the chosen word in
    // State.Settings.ProtocolCode. Empty while there is no settings window.
    std::function<void()> RunSettingsWindow;

    // "SET PC": the settings window for the PC's settings, then the word
    // decoded.
    void RunPcSettings();
    // "SET DOR": the settings window for the controller protocol change,
    // then the word decoded.
    void RunControllerProtocol();

    // Activation of the main window. A usable settings file sets the word.
    // Without one the default word is proposed in the settings window, once
    // per run: after the window has run, the word it left stays in force
    // even when it could not be saved.
    void Activate();

private:
    void RunAs(ProtocolDialogKind Mode);

    LinkState& state_;
    std::filesystem::path dir_;
    bool chosen_ = false;  // the settings window has run in this run
};
