#pragma once
// The state the main window's module shares with the tools that use the
// serial line: the settings word, the ports present, and the tester's and
// settings window's conversation state. One instance, owned by the
// application and handed to the windows by reference.
#include <array>
#include <cstdint>
#include <string>

#include "app/comm_settings.h"

// How the settings window is opened: for the PC's line settings, or for the
// controller protocol change.
enum class ProtocolDialogKind { PcSettings, ControllerProtocol };

struct LinkState {
    CommSettings Settings;
    // The COM ports present, and the device path behind each for showing.
    ComPresence ComPresent{};
    std::array<std::string, MaxComPort + 1> ComPath{};
    // The settings file was read at the last activation.
    bool SettingsFileFound = false;
    int MainFormHeight = 0;

    // true: answers on the main port go to the tester; false: the settings
    // window is open and they go to it (see MainPortAnswers).
    bool MainPortToTerminal = true;
    ProtocolDialogKind ProtocolDialogMode = ProtocolDialogKind::PcSettings;
    int TesterReplyTicks = 18;
    int ScanGapTicks = 2;
    bool TerminalAwaiting = false;  // a tester request is outstanding
    bool TerminalRepeat = false;    // the tester's repeat mode is on
    std::array<std::string, 8> MultiWriteData{};
    std::string MainRxText;
    // The two timer triggers on the main port: the tester's answer time-out
    // and the settings window's. 0 while the port is not open for them.
    uint16_t MainRespTimer = 0;
    uint16_t MainScanTimer = 0;
};

// The device path of a COM port for messages: "COM3 (/dev/ttyUSB0)", or
// "COM3" when its path is not known.
std::string PortLabel(const LinkState& State, int ComPort);
