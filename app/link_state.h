#pragma once
// The state the main window's module shares with the tools that use the
// serial line: the settings word, the ports present, and the tester's and
// settings window's conversation state. One instance, owned by the
// application and handed to the windows by reference.
#include <array>
#include <cstdint>
#include <string>

#include "app/comm_settings.h"

// COM port numbers that can be chosen: 1 to 12 (index 0 unused).
constexpr int MaxComPort = 12;

struct LinkState {
    CommSettings Settings;
    // 1 where that COM port is present; the device path behind it for showing.
    std::array<uint8_t, MaxComPort + 1> ComPresent{};
    std::array<std::string, MaxComPort + 1> ComPath{};
    // 1 when the settings file was read at the last activation.
    uint8_t SettingsFileFound = 0;
    int MainFormHeight = 0;

    // 1: answers on the main port go to the tester; 0: to the settings window.
    uint8_t MainPortToTerminal = 1;
    // 0: the settings window shows the PC's settings; 1: the controller protocol change.
    uint8_t ProtocolDialogMode = 0;
    int TesterReplyTicks = 18;
    int ScanGapTicks = 2;
    uint8_t TerminalAwaiting = 0;
    uint8_t TerminalRepeat = 0;
    std::array<std::string, 8> MultiWriteData{};
    std::string MainRxText;
    uint16_t MainRespTimer = 0;
    uint16_t MainScanTimer = 0;
};
