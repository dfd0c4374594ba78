#pragma once
// The main window: the menu and tool bar that open every tool, the tester
// panel, the two port components on the line, and the shared timer and file
// dialogs.
#include <QFileDialog>
#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/line_gate.h"
#include "app/qt_line_timer.h"
#include "app/main_entries.h"
#include "app/main_port_answers.h"
#include "app/main_port_link.h"
#include "app/pc_settings.h"
#include "app/port1_router.h"
#include "app/tester_frames.h"
#include "serial/com_port.h"

class DesignLayout;
class LinkArbiter;
class PortCatalog;
class QLineEdit;
class QTimer;
namespace Ui {
class MainForm;
class TesterPanel;
}  // namespace Ui

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // SettingsDir: the folder of the settings file.
    TMainForm(LinkState& State, LinkArbiter& Arbiter, const PortCatalog& Catalog,
              std::filesystem::path SettingsDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The settings window, shown modally; "SET PC" works once it is set.
    void SetRunSettingsWindow(std::function<void()> Run);
    // The recorder window, shown modally; "RECODER" works once it is set.
    void SetRunRecorder(std::function<void()> Run);
    // The firmware update window, shown modally; "F/W UPDATE" (hidden in
    // the layout) works once it is set.
    void SetRunFwUpdate(std::function<void()> Run);
    // The device copy window, shown modally; the copy's tool button (hidden
    // in the layout) works once it is set.
    void SetRunDeviceCopy(std::function<void()> Run);
    // Shows the monitor window, modeless; "MONITOR" works once it is set.
    void SetRunMonitorWindow(std::function<void()> Show);

    // The window's controls (menu, tool bar, picture, TESTPL) and those of
    // the tester panel, by their layout names.
    Ui::MainForm& Controls() { return *ui_; }
    Ui::TesterPanel& Tester() { return *tester_; }

    // The file dialogs every tool shares, made when first used.
    QFileDialog& OpenDialog1();
    QFileDialog& SaveDialog1();
    QTimer* Timer1;
    TComPort ComPortMain;
    TComPort ComPort1;

    void FormShow();
    void FormActivate();
    void PROTOCOL1Click();
    void KRVSET1Click();
    void MONITOR1Click();
    void EXIT1Click();
    void ABOUT1Click();
    void ToolButton3Click();
    void FWUPDATE1Click();
    void KRVCOPY1Click();

    // The second port's receive router: reads what the port delivers and
    // applies what Port1Router makes of it.
    void ComPort1Trigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    Port1Router& Port1() { return port1_; }
    // Holds each request on the second port until its line allows it.
    LineGate& Gate1() { return gate1_; }

    // The single-command tester.
    void ToolButton4Click();
    void SCmdBoxSelect();
    void SCOMAddrChange();
    void Edit1Change(QLineEdit* Sender);
    // The frame of the fields into SEND and LRC; what became of it.
    TesterBuild::Outcome BuildCommandFrame();
    void SendBtClick();
    void RSendBtClick();
    void SClearBtClick();
    void SExitBtClick();
    void Timer1Timer();
    // Reads what the port delivers and applies what MainPortAnswers makes of it.
    void ComPortMainTrigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    // False when the port is not open for the tester afterwards.
    bool OpenMainPort();
    void SendTerminalFrame(const std::vector<uint8_t>& Bytes);

    // The settings window's side of the main port (see MainPortAnswers):
    // called at the end of its answer or at its time-out while it is open
    // (MainPortToTerminal false) and holds the line. Without it, what comes
    // for the settings window is read and dropped.
    void SetProtocolReplyDone(std::function<void()> Done);
    // The collection of answers on the main port, for the settings window's
    // conversation.
    MainPortAnswers& MainAnswers() { return answers_; }
    // The main port as the settings window uses it.
    MainPortLink MainLink();

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The file dialog kept in Dialog, made on the first call.
    QFileDialog& SharedDialog(QFileDialog*& Dialog, const char* Name, QFileDialog::AcceptMode Mode,
                              const char* Suffix);
    void SetPictures();
    void SetUpTester();
    // What each port does when the device behind it has gone: the tool that
    // holds it tells the user and ends its conversation, closing the port
    // (main_form_port_gone.cpp).
    void SetUpPortGone();
    void MainPortGone();
    void TesterPortGone();
    void Port1Gone();
    // FormShow's share for the tester: the command box items follow the
    // window's height, M / D.
    void ScaleTesterPanel(int M, int D);
    // The fixed layout scaled to fit the room the window gives it.
    void FitLayout();
    // The settings word may have changed: a frame built for the other
    // framing is built again.
    void SettingsInForce();
    // The count or value field takes the command kind's length, or the
    // length of what it holds when that is longer.
    void LimitDataLen();
    // The bytes of the SEND text; nothing when it is longer than a frame can be.
    std::optional<std::vector<uint8_t>> SendTextBytes() const;
    void TellSendTextTooLong();
    // Opens the port for the tester when needed and sends; false, after
    // showing the layer's message, when that fails.
    bool SendOnce(const std::vector<uint8_t>& Bytes);
    // The port is finishing a close begun in its own handler.
    bool MainPortClosing() const;
    // The tester's port closed, the line given back, the tool bar enabled;
    // a failure to close is shown, not raised.
    void CloseTesterPort();
    void StopRepeat();
    // Repeat's frame, sent again.
    void SendRepeatFrame();
    // Who the bytes on the main port are for now.
    MainPortListener Listener() const;
    void Apply(TCustomComPort& CP, const MainPortOutcome& Outcome);
    // False, after telling the user that the line is in use, when the tool
    // that holds the line keeps the entry out.
    bool Admitted(MainEntry Entry);

    std::unique_ptr<Ui::MainForm> ui_;
    std::unique_ptr<Ui::TesterPanel> tester_;
    std::unique_ptr<DesignLayout> design_;
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    LinkState& state_;
    LinkArbiter& arbiter_;
    PcSettings settings_;
    MainPortAnswers answers_;
    Port1Router port1_;
    QtLineTimer timer1_;
    QtLineTimer timerMain_;
    LineGate gate1_;
    LineGate gateMain_;
    std::function<void()> runRecorder_;
    std::function<void()> runFwUpdate_;
    std::function<void()> runDeviceCopy_;
    std::function<void()> protocolReplyDone_;
    // The settings window's end of its conversation when the main port's
    // device has gone; empty while it is not open.
    std::function<void()> protocolPortGone_;
    // The command box's item height as laid out.
    int designItemHeight_ = 0;
    // Repeat's tick came while an answer was still coming: its frame goes
    // when the answer ends.
    bool repeatHeld_ = false;
    // The framing that the SEND text stands in.
    std::optional<CommMode> sendTextMode_;
    std::function<void()> showMonitor_;
};
