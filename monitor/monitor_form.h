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
#include "monitor/qt_gap_timer.h"
#include "serial/com_port.h"

struct LinkState;
class LinkArbiter;
class QAction;
class QFileDialog;
class QTimer;
class QWidget;
namespace Ui {
class PMonitor;
}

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

    // "MENU PROPERTY SETTING" shows the menu level/hide editor; it works once set.
    void SetShowMenuEditor(std::function<void()> Show) { showMenuEditor_ = std::move(Show); }
    void LevelAndHideClick();

    void FormShow();
    void FormClose();
    void Close2Click();
    void ComPort1Trigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    // The device slots: Tag is the slot.
    void RunBt0Click(int Tag);
    void ComAddr0Change(int Tag);
    void Adr0LbClick(int Tag);
    // The parameter buffer: upload, download and its files.
    void UPLOAD1Click();
    void DOWNLOAD1Click(QAction* Sender);
    void OPEN1Click();
    void SAVE1Click();
    void SAVEAS1Click();
    // The main window's shared file dialogs, made when first used.
    void SetFileDialogs(std::function<QFileDialog&()> Open, std::function<QFileDialog&()> Save);

    // MonitorView.
    void ShowErrMessage(const std::string& Text) override;
    void SetErrMessageColour(uint32_t Colour) override;
    void ShowExecCount(int Slot, uint32_t Count) override;
    void ShowErrorCount(int Slot, uint32_t Count) override;
    void SetRunLed(int Slot, uint32_t Colour) override;
    void ShowDeviceConnection(int Slot, bool On) override;
    void HighlightDevice(int Slot, bool On) override;
    void ClearDeviceSlot(int Slot) override;
    void ClearFrontPanel() override;
    int SlotAddressInput(int Slot) const override;
    void EnableMenu(MonitorMenu Item, bool Enabled) override;
    void CheckMenu(MonitorMenu Item, bool Checked) override;
    void ShowProgress(bool Visible) override;
    void SetProgress(int Permille) override;
    void ShowParameterPanel() override;
    void EnableTrendTimer(bool On) override;
    void TellUser(const std::string& Text, const std::string& Caption = {}) override;
    void CloseWindow() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // The address panels take a click.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ConnectSlots();
    void ConnectBufferMenus(const CommSettings& Settings);
    // The control of a slot's row, by its name and the slot's number.
    template <class T>
    T* SlotControl(const char* Name, int Slot) const;
    // Runs one of the engine's handlers; what the serial layer raises is shown.
    template <class F>
    void Guarded(F&& Handler);

    std::unique_ptr<Ui::PMonitor> ui_;
    MonitorState& state_;
    ComPortLine line_;
    QtGapTimer gap_;
    MonitorEngine engine_;
    std::function<void()> showMenuEditor_;
    struct BufferParts;
    std::unique_ptr<BufferParts> buffer_;
};
