#pragma once
// The parameter monitor window: its port, its menus and panels, and the
// handlers that feed the request engine. Created once at start-up, shown
// modeless; the engine's state lives in MonitorState, owned by the
// application.
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "monitor/com_port_line.h"
#include "monitor/monitor_engine.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "monitor/monitor_view.h"
#include "monitor/panel_controls.h"
#include "app/qt_line_timer.h"
#include "monitor/trend_canvas.h"
#include "serial/com_port.h"

struct LinkState;
class LinkArbiter;
class QAction;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
namespace Ui {
class PMonitor;
class MonitorPage;
}  // namespace Ui

class TPMonitor : public QMainWindow, public MonitorView {
    Q_OBJECT
public:
    TPMonitor(MonitorState& State, LinkState& Link, LinkArbiter& Arbiter, QWidget* parent = nullptr);
    ~TPMonitor() override;

    TComPort ComPort1;
    // The trend sampler, 1000 ms; enabled while a slot runs.
    QTimer* Timer1;
    // Where the decoders, panels, trend and tool windows plug in.
    MonitorHooks Hooks;
    MonitorEngine& Engine() { return engine_; }
    // The window's controls by name.
    PanelControls& Controls() { return *panel_; }
    // The editors of the tools, shown modeless from the PARAMETER menu; set
    // by the application once they exist.
    std::function<void()> ShowRampSoakWindow;
    std::function<void()> ShowLevelAndHideWindow;

    void FormShow();
    void FormClose();
    void Close2Click();
    void ComPort1Trigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    // The device slots: Tag is the slot.
    void RunBt0Click(int Tag);
    void ComAddr0Change(int Tag);
    void Adr0LbClick(int Tag);
    // The trend and the views.
    void Timer1Timer();
    void RECORD1Click();
    void SETTING1Click();
    void RampSoakprogram1Click();
    void LevelAndHideClick();
    // The hidden code field under the firmware version.
    void FWVersionDblClick();
    void PassLbClick();
    void PassEditKeyPress();
    // The parameter buffer: upload, download and its files.
    void UPLOAD1Click();
    void DOWNLOAD1Click(QAction* Sender);
    void OPEN1Click();
    void SAVE1Click();
    void SAVEAS1Click();
    // The main window's shared file dialogs, made when first used.
    void SetFileDialogs(std::function<QFileDialog&()> Open, std::function<QFileDialog&()> Save);
    // The parameter page's writes (monitor_form_writes.cpp): a list's
    // choice, Enter in a numeric edit, the bit panels, restore and clear,
    // the debug counters, and the security key lists with their password.
    void CtrlSetCloseUp(QComboBox& Sender);
    void PIDSetCloseUp();
    void RangeHiKeyPress(QLineEdit& Sender);
    void ALMX1SbyPLClick(QWidget& Sender);
    void Exec8PLClick(QWidget& Sender);
    void Out1InvPLClick(QWidget& Sender);
    void ClearBt1Click(QPushButton& Sender);
    void ClrBt0MouseDown(QPushButton& Sender);
    void SLevelClick(int Level);
    void Pass3DropDown();
    void Pass1CloseUp(QComboBox& Sender);

    // MonitorView.
    void ShowErrMessage(const std::string& Text) override;
    void SetErrMessageColour(uint32_t Colour) override;
    void ShowExecCount(int Slot, uint32_t Count) override;
    void ShowErrorCount(int Slot, uint32_t Count) override;
    void SetRunLed(int Slot, uint32_t Colour) override;
    void ShowDeviceConnection(int Slot, bool On) override;
    void HighlightDevice(int Slot, bool On) override;
    void ClearDeviceSlot(int Slot) override;
    void ShowSlotStopped(int Slot, const std::string& Why) override;
    void ClearFrontPanel() override;
    int SlotAddressInput(int Slot) const override;
    void EnableMenu(MonitorMenu Item, bool Enabled) override;
    void CheckMenu(MonitorMenu Item, bool Checked) override;
    void ShowProgress(bool Visible) override;
    void SetProgress(int Permille) override;
    void ShowParameterPanel() override;
    void EnableTrendTimer(bool On) override;
    void TellUser(const std::string& Text, const std::string& Caption = {}) override;
    void ShowPortError(const std::exception& Error) override;
    void CloseWindow() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // The address panels and the code field's panels take clicks.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The layout scaled, once, to the room the screen gives it.
    void FormCreate();
    void SetPictures();
    void ConnectSlots();
    // The decoders, layouts and trend installed in Hooks (monitor_form_hooks.cpp).
    void InstallHooks();
    void DrawTrend(bool Full);
    void ConnectBufferMenus(const CommSettings& Settings);
    void ConnectWrites();
    // A bit panel's click: handled when true.
    bool WritesEvent(QObject* Watched, QEvent* Event);
    // The control of a slot's row, by its name and the slot's number.
    template <class T>
    T* SlotControl(const char* Name, int Slot) const;
    // Runs one of the engine's handlers; what the serial layer raises is shown.
    template <class F>
    void Guarded(F&& Handler);

    std::unique_ptr<Ui::PMonitor> ui_;
    std::unique_ptr<Ui::MonitorPage> page_;
    std::unique_ptr<PanelControls> panel_;
    MonitorState& state_;
    const LinkState& link_;
    ComPortLine line_;
    QtLineTimer gap_;
    MonitorEngine engine_;
    TrendCanvas trend_;
    struct BufferParts;
    std::unique_ptr<BufferParts> buffer_;
    struct WriteParts;
    std::unique_ptr<WriteParts> writes_;
};
