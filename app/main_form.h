#pragma once
// The main window: the menu and tool bar that open every tool, the tester
// panel, the two port components on the line, and the shared timer and file
// dialogs.
#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/main_entries.h"
#include "app/pc_settings.h"
#include "serial/com_port.h"

class LinkArbiter;
class PortCatalog;
class QAction;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // SettingsDir: the folder of the settings file.
    TMainForm(LinkState& State, LinkArbiter& Arbiter, const PortCatalog& Catalog,
              std::filesystem::path SettingsDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The settings window, shown modally; "SET PC" works once it is set.
    void SetRunSettingsWindow(std::function<void()> Run);

    QMenu* PROTOCOL1;
    QMenu* PROGRAM1;
    QAction* SETPC1;
    QAction* KRVSET1;
    QAction* MONITOR1;
    QAction* RECODER1;
    QAction* TESTER1;
    QAction* FWUPDATE1;
    QAction* EXIT1;
    QAction* ABOUT1;
    QToolBar* ToolBar1;
    QAction* ToolButton1;
    QAction* ToolButton11;
    QAction* ToolButton12;
    QAction* ToolButton2;
    QAction* ToolButton3;
    QAction* ToolButton4;
    QAction* ToolButton10;
    QAction* ToolButton5;
    QAction* ToolButton6;
    QLabel* RUR;
    QFrame* TESTPL;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTimer* Timer1;
    TComPort ComPortMain;
    TComPort ComPort1;

    void FormShow();
    void FormActivate();
    void PROTOCOL1Click();
    void EXIT1Click();
    void ABOUT1Click();

    // The single-command tester panel, inside TESTPL.
    QLineEdit* SCOMAddr;
    QComboBox* SCmdBox;
    QLineEdit* UserCmd;
    QLineEdit* SFunc;
    QLabel* DataLenLb;
    QLineEdit* SDataLen;
    QGroupBox* MutiWrBox;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QLineEdit* SChkSum;
    QLineEdit* SendEdit;
    QLineEdit* RcvEdit;
    QPushButton* SendBt;
    QPushButton* RSendBt;
    QPushButton* SClearBt;
    QPushButton* SExitBt;

    void ToolButton4Click();
    void SCmdBoxSelect();
    void SCOMAddrChange();
    void Edit1Change(QLineEdit* Sender);
    void BuildCommandFrame();
    void SendBtClick();
    void RSendBtClick();
    void SClearBtClick();
    void SExitBtClick();
    void Timer1Timer();
    void ComPortMainTrigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data);
    // False when the port is not open for the tester afterwards.
    bool OpenMainPort();
    void SendTerminalFrame(const std::vector<uint8_t>& Bytes);

    // The settings window's side of the main port: called at the end of an
    // answer or at its time-out while MainPortToTerminal is 0. Without it,
    // what comes for the settings window is read and dropped.
    void SetProtocolReplyDone(std::function<void()> Done);

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void SetPictures();
    void SetUpTester();
    // FormShow's share for the tester: the command box items follow the
    // window's height, M / D.
    void ScaleTesterPanel(int M, int D);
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
    // False, after telling the user that the line is in use, when the tool
    // that holds the line keeps the entry out.
    bool Admitted(MainEntry Entry);

    LinkState& state_;
    LinkArbiter& arbiter_;
    PcSettings settings_;
    std::function<void()> protocolReplyDone_;
    // The word count refusal has been told for the fields as they stand.
    bool countRefusalShown_ = false;
};
