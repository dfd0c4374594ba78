#pragma once
// The monitor's FILE menu: OPEN, SAVE and SAVE AS of the parameter buffer as
// a backup (.par) or package (.pac) file. Widget-free: the dialogs come
// through MonitorDialogs, messages and menus through MonitorView.
#include <cstdint>
#include <filesystem>

#include "app/comm_settings.h"
#include "monitor/monitor_dialogs.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"

class ParameterFileMenu {
public:
    // Settings: the line settings a package records.
    ParameterFileMenu(MonitorState& State, MonitorView& View, const CommSettings& Settings);

    // Asks for a file (and before overwriting one), writes the buffer there,
    // and remembers it for SAVE.
    void SAVEAS1Click(MonitorDialogs& Dialogs);
    // Writes the buffer again to the file of the last SAVE AS, in its format.
    void SAVE1Click();
    // Reads a file into the buffer once its length and check byte hold; a
    // refused file changes nothing.
    void OPEN1Click(MonitorDialogs& Dialogs);

private:
    // False after telling the user that the file was not written.
    bool WriteBuffer(const std::filesystem::path& File);
    void TellDone(const char* What, const char* Caption);
    uint8_t PackageStation() const;

    MonitorState& state_;
    MonitorView& view_;
    const CommSettings& settings_;
};
