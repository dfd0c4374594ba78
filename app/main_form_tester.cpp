// The main window's single-command tester: the panel's handlers and the
// receive handler of the main port.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <string>
#include <utility>

#include "app/link_arbiter.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/number_text.h"
#include "app/port_setup.h"
#include "app/tester_frames.h"
#include "app/upper_case_edit.h"
#include "platform/exception_display.h"
#include "serial/triggers.h"
#include "ui_tester_panel.h"

namespace {

// The command box keeps its item height in the property "ItemHeight".
void SetItemHeight(QComboBox& Box, int Height) {
    Box.setProperty("ItemHeight", Height);
    for (int i = 0; i < Box.count(); ++i) Box.setItemData(i, QSize(0, Height), Qt::SizeHintRole);
}
}  // namespace

void TMainForm::SetUpTester() {
    auto* panel = new QWidget(TESTPL);
    Ui::TesterPanel ui;
    ui.setupUi(panel);
    SCOMAddr = ui.SCOMAddr;
    SCmdBox = ui.SCmdBox;
    UserCmd = ui.UserCmd;
    SFunc = ui.SFunc;
    DataLenLb = ui.DataLenLb;
    SDataLen = ui.SDataLen;
    MutiWrBox = ui.MutiWrBox;
    Edit1 = ui.Edit1;
    Edit2 = ui.Edit2;
    Edit3 = ui.Edit3;
    Edit4 = ui.Edit4;
    Edit5 = ui.Edit5;
    Edit6 = ui.Edit6;
    Edit7 = ui.Edit7;
    Edit8 = ui.Edit8;
    SChkSum = ui.SChkSum;
    SendEdit = ui.SendEdit;
    RcvEdit = ui.RcvEdit;
    SendBt = ui.SendBt;
    RSendBt = ui.RSendBt;
    SClearBt = ui.SClearBt;
    SExitBt = ui.SExitBt;

    for (int k = 0; k < TesterCommandCount; ++k)
        SCmdBox->addItem(QString::fromUtf8(InfoOf(static_cast<TesterCommand>(k)).Text));
    SCmdBox->setCurrentIndex(-1);
    SetItemHeight(*SCmdBox, SCmdBox->property("ItemHeight").toInt());

    // RcvEdit shows the answer as it came, and the time-out message as it reads.
    for (QLineEdit* e : {SCOMAddr, UserCmd, SFunc, SDataLen, SChkSum, SendEdit}) ForceUpperCase(*e);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) {
        ForceUpperCase(*e);
        connect(e, &QLineEdit::textChanged, this, [this, e] { Edit1Change(e); });
    }
    for (QLineEdit* e : {SCOMAddr, SFunc, SDataLen, UserCmd})
        connect(e, &QLineEdit::textChanged, this, &TMainForm::SCOMAddrChange);
    connect(SCmdBox, &QComboBox::activated, this, &TMainForm::SCmdBoxSelect);
    connect(SendBt, &QPushButton::clicked, this, &TMainForm::SendBtClick);
    connect(RSendBt, &QPushButton::clicked, this, &TMainForm::RSendBtClick);
    connect(SClearBt, &QPushButton::clicked, this, &TMainForm::SClearBtClick);
    connect(SExitBt, &QPushButton::clicked, this, &TMainForm::SExitBtClick);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    for (QAction* a : {TESTER1, ToolButton4}) connect(a, &QAction::triggered, this, &TMainForm::ToolButton4Click);

    ComPortMain.SetOnTrigger([this](TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
        ComPortMainTrigger(CP, Msg, TriggerHandle, Data);
    });
}

void TMainForm::ScaleTesterPanel(int M, int D) {
    if (M <= 0 || D <= 0) return;
    SetItemHeight(*SCmdBox, SCmdBox->property("ItemHeight").toInt() * M / D);
}

void TMainForm::SetProtocolReplyDone(std::function<void()> Done) { protocolReplyDone_ = std::move(Done); }

void TMainForm::ToolButton4Click() {
    if (!Admitted(MainEntry::Tester)) return;
    TESTPL->show();
    ToolBar1->setEnabled(false);
}

void TMainForm::SCmdBoxSelect() {
    const int k = SCmdBox->currentIndex();
    if (k < 0) return;
    const auto command = static_cast<TesterCommand>(k);
    const TesterCommandInfo& info = InfoOf(command);
    SDataLen->setMaxLength(info.DataLenLength);
    const bool userDefine = command == TesterCommand::UserDefine;
    UserCmd->setVisible(userDefine);
    MutiWrBox->setVisible(userDefine || command == TesterCommand::WriteMultiWords);
    DataLenLb->setVisible(!userDefine);
    SDataLen->setVisible(!userDefine);
    DataLenLb->setText(QString::fromUtf8(info.DataLenCaption));
    BuildCommandFrame();
}

void TMainForm::SCOMAddrChange() { BuildCommandFrame(); }

void TMainForm::Edit1Change(QLineEdit* Sender) {
    const int tag = Sender->property("Tag").toInt();
    const std::string text = Sender->text().toStdString();
    state_.MultiWriteData[tag] = text.empty() ? std::string() : PadHex(text, 4);
    BuildCommandFrame();
}

void TMainForm::BuildCommandFrame() {
    TesterFields fields;
    if (SCmdBox->currentIndex() >= 0) fields.Command = static_cast<TesterCommand>(SCmdBox->currentIndex());
    fields.Address = SCOMAddr->text().toStdString();
    fields.UserCode = UserCmd->text().toStdString();
    fields.Register = SFunc->text().toStdString();
    fields.DataLen = SDataLen->text().toStdString();
    fields.Words = state_.MultiWriteData;
    const TesterBuild build = BuildTesterFrame(fields, state_.Settings.CommMode);
    switch (build.Result) {
    case TesterBuild::Outcome::Incomplete:
        countRefusalShown_ = false;
        break;
    case TesterBuild::Outcome::Built:
        countRefusalShown_ = false;
        SendEdit->setText(QString::fromStdString(build.SendText));
        SChkSum->setText(QString::fromStdString(build.CheckSum));
        break;
    case TesterBuild::Outcome::Refused:
        // No frame is left standing that does not match the fields.
        SendEdit->clear();
        SChkSum->clear();
        // Told once, not again at each keystroke in the other fields.
        if (!countRefusalShown_) {
            countRefusalShown_ = true;
            ShowMessage(this, QString::fromStdString(build.Refusal));
        }
        break;
    }
}

std::optional<std::vector<uint8_t>> TMainForm::SendTextBytes() const {
    return TerminalFrameBytes(SendEdit->text().toStdString(), state_.Settings.CommMode);
}

void TMainForm::TellSendTextTooLong() {
    ShowMessage(this, QString::fromStdString(SendTextTooLongMessage(state_.Settings.CommMode)));
}

bool TMainForm::MainPortClosing() const { return ComPortMain.PortState() == psShuttingDown; }

bool TMainForm::OpenMainPort() {
    if (ComPortMain.Open()) return arbiter_.PortOwner() == OwnerTester;
    ApplyCommSettings(ComPortMain, state_.Settings);
    // A failed open raises and leaves the line free.
    if (!arbiter_.OpenFor(OwnerTester, ComPortMain)) return false;
    ToolBar1->setEnabled(false);
    state_.MainRespTimer = ComPortMain.AddTimerTrigger();
    state_.MainScanTimer = ComPortMain.AddTimerTrigger();
    return true;
}

void TMainForm::SendTerminalFrame(const std::vector<uint8_t>& Bytes) {
    state_.MainRxText.clear();
    RcvEdit->clear();
    ComPortMain.PutBlock(Bytes.data(), static_cast<uint16_t>(Bytes.size()));
    // Only a request that went out is waited for.
    state_.TerminalAwaiting = 1;
    ComPortMain.SetTimerTrigger(state_.MainRespTimer, state_.TesterReplyTicks, true);
}

bool TMainForm::SendOnce(const std::vector<uint8_t>& Bytes) {
    try {
        if (!OpenMainPort()) return false;
        SendTerminalFrame(Bytes);
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

void TMainForm::SendBtClick() {
    // While another tool holds the line, or a request is out, nothing happens.
    if (SendEdit->text().isEmpty() || state_.TerminalAwaiting || !arbiter_.Admits(OwnerTester) ||
        MainPortClosing())
        return;
    const auto bytes = SendTextBytes();
    if (!bytes) {
        TellSendTextTooLong();
        return;
    }
    SendOnce(*bytes);
}

void TMainForm::RSendBtClick() {
    if (state_.TerminalRepeat) {
        StopRepeat();
        return;
    }
    if (SendEdit->text().isEmpty()) return;
    const auto bytes = SendTextBytes();
    if (!bytes) {
        TellSendTextTooLong();
        return;
    }
    if (!state_.TerminalAwaiting && arbiter_.Admits(OwnerTester) && !MainPortClosing() && !SendOnce(*bytes)) return;
    state_.TerminalRepeat = 1;
    Timer1->start();
    RSendBt->setText(QString::fromUtf8(MsgStop));
    SendBt->setEnabled(false);
}

void TMainForm::StopRepeat() {
    state_.TerminalRepeat = 0;
    Timer1->stop();
    RSendBt->setText(QString::fromUtf8(MsgRepeat));
    // An answer or time-out still to come closes the port when it comes.
    if (!state_.TerminalAwaiting && ComPortMain.Open()) CloseTesterPort();
    ToolBar1->setEnabled(true);
    SendBt->setEnabled(true);
}

void TMainForm::Timer1Timer() {
    // Only the tester's own open port is sent on.
    if (!state_.TerminalRepeat || !ComPortMain.Open() || MainPortClosing() ||
        arbiter_.PortOwner() != OwnerTester)
        return;
    const auto bytes = SendTextBytes();
    if (!bytes) {
        StopRepeat();
        TellSendTextTooLong();
        return;
    }
    try {
        SendTerminalFrame(*bytes);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TMainForm::SClearBtClick() {
    state_.MainRxText.clear();
    RcvEdit->clear();
}

void TMainForm::SExitBtClick() {
    Timer1->stop();
    state_.TerminalRepeat = 0;
    RSendBt->setText(QString::fromUtf8(MsgRepeat));
    SendBt->setEnabled(true);
    // The closed port will bring no answer and no time-out for a request
    // still out: the next Send must not wait for them.
    state_.TerminalAwaiting = 0;
    CloseTesterPort();
    TESTPL->hide();
}

void TMainForm::CloseTesterPort() {
    ToolBar1->setEnabled(true);
    try {
        arbiter_.CloseFor(OwnerTester, ComPortMain);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TMainForm::ComPortMainTrigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    try {
        const bool tester = state_.MainPortToTerminal != 0;
        if (!tester && !protocolReplyDone_) {
            // No settings window listens: what comes is read and dropped.
            if (Msg == TriggerAvailMsg)
                for (uint16_t i = 0; i < Data; ++i) CP.GetChar();
            return;
        }
        const uint16_t timer = tester ? state_.MainRespTimer : state_.MainScanTimer;
        const int ticks = tester ? state_.TesterReplyTicks : state_.ScanGapTicks;
        const CommMode mode = state_.Settings.CommMode;

        if (Msg == TriggerAvailMsg) {
            CP.SetTimerTrigger(timer, 0, false);
            // Every byte is looked at: a stray byte behind the LF in the
            // same delivery does not hide the end of the answer.
            bool lineEnd = false;
            for (uint16_t i = 0; i < Data; ++i) {
                const uint8_t byte = CP.GetChar();
                lineEnd = lineEnd || (mode != CommMode::Rtu && byte == '\n');
                AppendReceived(state_.MainRxText, byte, mode);
            }
            if (mode == CommMode::Rtu) {
                // An RTU answer ends only when the line stays quiet.
                CP.SetTimerTrigger(timer, ticks, true);
            } else if (lineEnd) {
                state_.TerminalAwaiting = 0;
                if (!tester)
                    protocolReplyDone_();
                else if (!state_.TerminalRepeat)
                    CloseTesterPort();
            } else {
                CP.SetTimerTrigger(timer, ticks, true);
            }
            if (tester) RcvEdit->setText(QString::fromStdString(state_.MainRxText));
        } else if (Msg == TriggerTimerMsg && TriggerHandle == timer) {
            CP.SetTimerTrigger(timer, 0, false);
            if (!tester) {
                protocolReplyDone_();
                return;
            }
            state_.TerminalAwaiting = 0;
            // The quiet that ends an RTU answer is no time-out.
            if (mode == CommMode::Rtu && !state_.MainRxText.empty())
                RcvEdit->setText(QString::fromStdString(state_.MainRxText));
            else
                RcvEdit->setText(QString::fromUtf8(MsgReceivedDataTimeout));
            if (!state_.TerminalRepeat) CloseTesterPort();
        }
    } catch (const std::exception& e) {
        ShowException(e);
    }
}
