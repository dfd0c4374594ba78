#pragma once
// How the engine reaches the monitor window: texts, LEDs, counters, menus,
// progress and messages. The window implements it; tests record it. Slot
// numbers outside 0-3 are ignored; colours are 0x00BBGGRR.
#include <cstdint>
#include <exception>
#include <string>

// The window's menu items that the engine enables or checks; each is the
// objectName of its action.
enum class MonitorMenu {
    FILE1,
    PARAMETER1,
    VIEW1,
    UPLOAD1,
    SAVE1,
    SAVEAS1,
    DOWNLOAD1,
    WRITEALL,
    RampSoakprogram1,
    MenuLevelHide,
    SETTING1,
    RECORD1,
};
const char* MenuName(MonitorMenu Item);

class MonitorView {
public:
    virtual ~MonitorView() = default;

    // The debug panel: ErrMessage and the counters ExecCnt0-3, ErrCnt0-3.
    virtual void ShowErrMessage(const std::string& Text) = 0;
    virtual void SetErrMessageColour(uint32_t Colour) = 0;
    virtual void ShowExecCount(int Slot, uint32_t Count) = 0;
    virtual void ShowErrorCount(int Slot, uint32_t Count) = 0;

    // A slot's row: run LED, connection (LED, address panel, button and
    // DEVICE menu captions), selection highlight, and its values cleared.
    virtual void SetRunLed(int Slot, uint32_t Colour) = 0;
    virtual void ShowDeviceConnection(int Slot, bool On) = 0;
    virtual void HighlightDevice(int Slot, bool On) = 0;
    virtual void ClearDeviceSlot(int Slot) = 0;
    // The slot was stopped by the monitor, not the user: its row says why
    // until it is connected again.
    virtual void ShowSlotStopped(int Slot, const std::string& Why) = 0;
    // The selected slot's front panel emptied.
    virtual void ClearFrontPanel() = 0;
    // The station address the user has set for the slot (1-247).
    virtual int SlotAddressInput(int Slot) const = 0;

    virtual void EnableMenu(MonitorMenu Item, bool Enabled) = 0;
    virtual void CheckMenu(MonitorMenu Item, bool Checked) = 0;

    // The parameter buffer's transfers: ProgressBar (0-1000) and ProgressLb.
    virtual void ShowProgress(bool Visible) = 0;
    virtual void SetProgress(int Permille) = 0;
    // The parameter panel ParaPL.
    virtual void ShowParameterPanel() = 0;
    // The trend sampler Timer1.
    virtual void EnableTrendTimer(bool On) = 0;

    // A message box, shown once the running handler has returned; an empty
    // caption is the program's title.
    virtual void TellUser(const std::string& Text, const std::string& Caption = {}) = 0;
    // The serial layer's failure on the monitor's port, told as every tool
    // tells it: the port named by its COM number and device.
    virtual void ShowPortError(const std::exception& Error) = 0;
    // Closes the window; its FormClose follows.
    virtual void CloseWindow() = 0;
};
