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

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "app/link_arbiter.h"
#include "app/main_form.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/number_text.h"
#include "app/port_error.h"
#include "app/port_setup.h"
#include "app/tester_frames.h"
#include "app/upper_case_edit.h"
#include "serial/ticks.h"
#include "serial/triggers.h"
#include "ui_main_form.h"
#include "ui_tester_panel.h"

namespace {

// The command box keeps its item height in the property "ItemHeight".
void SetItemHeight(QComboBox& Box, int Height) {
    Box.setProperty("ItemHeight", Height);
    for (int i = 0; i < Box.count(); ++i) Box.setItemData(i, QSize(0, Height), Qt::SizeHintRole);
}

// What the count of "Write Multi-Words" takes as it is typed: one digit of a
// word count; a longer text kept from another command kind may be edited.
bool CountKeyAccepted(const QString& Text) { return Text.size() != 1 || IsWordCount(Text.toStdString()); }
}  // namespace

void TMainForm::SetUpTester() {
    auto* panel = new QWidget(ui_->TESTPL);
    tester_->setupUi(panel);
    Ui::TesterPanel& t = *tester_;

    for (int k = 0; k < TesterCommandCount; ++k)
        t.SCmdBox->addItem(QString::fromUtf8(InfoOf(static_cast<TesterCommand>(k)).Text));
    t.SCmdBox->setCurrentIndex(-1);
    designItemHeight_ = t.SCmdBox->property("ItemHeight").toInt();
    SetItemHeight(*t.SCmdBox, designItemHeight_);

    // RcvEdit shows the answer as it came, and the time-out message as it reads.
    for (QLineEdit* e : {t.SCOMAddr, t.UserCmd, t.SFunc, t.SDataLen, t.SChkSum, t.SendEdit}) ForceUpperCase(*e);
    for (QLineEdit* e : {t.Edit1, t.Edit2, t.Edit3, t.Edit4, t.Edit5, t.Edit6, t.Edit7, t.Edit8}) {
        ForceUpperCase(*e);
        connect(e, &QLineEdit::textChanged, this, [this, e] { Edit1Change(e); });
    }
    for (QLineEdit* e : {t.SCOMAddr, t.SFunc, t.SDataLen, t.UserCmd})
        connect(e, &QLineEdit::textChanged, this, &TMainForm::SCOMAddrChange);
    // A SEND text typed by hand is meant for the framing in force.
    connect(t.SendEdit, &QLineEdit::textEdited, this, [this] { sendTextMode_ = state_.Settings.CommMode; });
    connect(t.SCmdBox, &QComboBox::activated, this, &TMainForm::SCmdBoxSelect);
    connect(t.SendBt, &QPushButton::clicked, this, &TMainForm::SendBtClick);
    connect(t.RSendBt, &QPushButton::clicked, this, &TMainForm::RSendBtClick);
    connect(t.SClearBt, &QPushButton::clicked, this, &TMainForm::SClearBtClick);
    connect(t.SExitBt, &QPushButton::clicked, this, &TMainForm::SExitBtClick);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    for (QAction* a : {ui_->TESTER1, ui_->ToolButton4})
        connect(a, &QAction::triggered, this, &TMainForm::ToolButton4Click);

    ComPortMain.SetOnTrigger([this](TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
        ComPortMainTrigger(CP, Msg, TriggerHandle, Data);
    });
}

void TMainForm::ScaleTesterPanel(int M, int D) {
    if (M <= 0 || D <= 0) return;
    SetItemHeight(*tester_->SCmdBox, designItemHeight_ * M / D);
}

void TMainForm::SetProtocolReplyDone(std::function<void()> Done) { protocolReplyDone_ = std::move(Done); }

MainPortLink TMainForm::MainLink() {
    return {ComPortMain, answers_, gateMain_,
            [this](std::function<void()> Done) { SetProtocolReplyDone(std::move(Done)); },
            [this](std::function<void()> Gone) { protocolPortGone_ = std::move(Gone); }};
}

void TMainForm::ToolButton4Click() {
    if (!Admitted(MainEntry::Tester)) return;
    ui_->TESTPL->show();
    ui_->ToolBar1->setEnabled(false);
}

void TMainForm::SCmdBoxSelect() {
    Ui::TesterPanel& t = *tester_;
    const int k = t.SCmdBox->currentIndex();
    if (k < 0) return;
    const auto command = static_cast<TesterCommand>(k);
    const TesterCommandInfo& info = InfoOf(command);
    const bool userDefine = command == TesterCommand::UserDefine;
    t.UserCmd->setVisible(userDefine);
    t.MutiWrBox->setVisible(userDefine || command == TesterCommand::WriteMultiWords);
    t.DataLenLb->setVisible(!userDefine);
    t.SDataLen->setVisible(!userDefine);
    t.DataLenLb->setText(QString::fromUtf8(info.DataLenCaption));
    SetEntryRule(*t.SDataLen, command == TesterCommand::WriteMultiWords ? CountKeyAccepted : EntryRule());
    LimitDataLen();
    BuildCommandFrame();
}

void TMainForm::LimitDataLen() {
    QLineEdit& field = *tester_->SDataLen;
    const int k = tester_->SCmdBox->currentIndex();
    const int kindLength = k < 0 ? field.maxLength() : InfoOf(static_cast<TesterCommand>(k)).DataLenLength;
    // A shorter limit would cut what is typed ("00FF" to "0"), and the frame
    // would then ask for something else than the user wrote.
    const int limit = std::max(kindLength, static_cast<int>(field.text().size()));
    if (field.maxLength() != limit) field.setMaxLength(limit);
}

void TMainForm::SCOMAddrChange() {
    LimitDataLen();
    BuildCommandFrame();
}

void TMainForm::Edit1Change(QLineEdit* Sender) {
    const int tag = Sender->property("Tag").toInt();
    const std::string text = Sender->text().toStdString();
    state_.MultiWriteData[tag] = text.empty() ? std::string() : PadHex(text, 4);
    BuildCommandFrame();
}

TesterBuild::Outcome TMainForm::BuildCommandFrame() {
    Ui::TesterPanel& t = *tester_;
    TesterFields fields;
    if (t.SCmdBox->currentIndex() >= 0) fields.Command = static_cast<TesterCommand>(t.SCmdBox->currentIndex());
    fields.Address = t.SCOMAddr->text().toStdString();
    fields.UserCode = t.UserCmd->text().toStdString();
    fields.Register = t.SFunc->text().toStdString();
    fields.DataLen = t.SDataLen->text().toStdString();
    fields.Words = state_.MultiWriteData;
    const TesterBuild build = BuildTesterFrame(fields, state_.Settings.CommMode);
    // Why no frame stands is told only while it is so.
    t.SendEdit->setPlaceholderText(QString());
    switch (build.Result) {
    case TesterBuild::Outcome::Incomplete:
        break;
    case TesterBuild::Outcome::Built:
        t.SendEdit->setText(QString::fromStdString(build.SendText));
        t.SChkSum->setText(QString::fromStdString(build.CheckSum));
        sendTextMode_ = state_.Settings.CommMode;
        break;
    case TesterBuild::Outcome::Refused:
        // No frame is left standing that does not match the fields; why
        // stands in its place.
        t.SendEdit->clear();
        t.SChkSum->clear();
        t.SendEdit->setPlaceholderText(QString::fromStdString(build.Refusal));
        break;
    }
    return build.Result;
}

void TMainForm::SettingsInForce() {
    Ui::TesterPanel& t = *tester_;
    if (t.SendEdit->text().isEmpty() || sendTextMode_ == state_.Settings.CommMode) return;
    // The text stands in the other framing: built again from the fields, or
    // taken away when they build nothing.
    if (BuildCommandFrame() == TesterBuild::Outcome::Incomplete) {
        t.SendEdit->clear();
        t.SChkSum->clear();
    }
    sendTextMode_ = state_.Settings.CommMode;
}

std::optional<std::vector<uint8_t>> TMainForm::SendTextBytes() const {
    return TerminalFrameBytes(tester_->SendEdit->text().toStdString(), state_.Settings.CommMode);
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
    ui_->ToolBar1->setEnabled(false);
    const uint16_t resp = ComPortMain.AddTimerTrigger();
    answers_.PortOpened(resp, ComPortMain.AddTimerTrigger());
    return true;
}

void TMainForm::SendTerminalFrame(const std::vector<uint8_t>& Bytes) {
    repeatHeld_ = false;
    gateMain_.Send(Bytes, [this, Bytes] {
        try {
            answers_.Clear();
            tester_->RcvEdit->clear();
            ComPortMain.PutBlock(Bytes.data(), static_cast<uint16_t>(Bytes.size()));
            // Only a request that went out is waited for.
            answers_.RequestSent(MainPortListener::Tester, Bytes, static_cast<int>(state_.TesterReplyTicks * TickMs));
            ComPortMain.SetTimerTrigger(state_.MainRespTimer, state_.TesterReplyTicks, true);
        } catch (const std::exception& e) {
            ShowPortError(state_, ComPortMain.ComNumber(), e);
        }
    });
}

bool TMainForm::SendOnce(const std::vector<uint8_t>& Bytes) {
    try {
        if (!OpenMainPort()) return false;
    } catch (const std::exception& e) {
        ShowPortError(state_, ComPortMain.ComNumber(), e);
        return false;
    }
    SendTerminalFrame(Bytes);
    return true;
}

void TMainForm::SendBtClick() {
    // While another tool holds the line, or a request is out, nothing happens.
    if (tester_->SendEdit->text().isEmpty() || state_.TerminalAwaiting || !arbiter_.Admits(OwnerTester) ||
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
    if (tester_->SendEdit->text().isEmpty()) return;
    const auto bytes = SendTextBytes();
    if (!bytes) {
        TellSendTextTooLong();
        return;
    }
    if (!state_.TerminalAwaiting && arbiter_.Admits(OwnerTester) && !MainPortClosing() && !SendOnce(*bytes)) return;
    state_.TerminalRepeat = true;
    Timer1->start();
    tester_->RSendBt->setText(QString::fromUtf8(MsgStop));
    tester_->SendBt->setEnabled(false);
}

void TMainForm::StopRepeat() {
    state_.TerminalRepeat = false;
    repeatHeld_ = false;
    Timer1->stop();
    tester_->RSendBt->setText(QString::fromUtf8(MsgRepeat));
    // An answer or time-out still to come closes the port when it comes.
    if (!state_.TerminalAwaiting && ComPortMain.Open()) CloseTesterPort();
    ui_->ToolBar1->setEnabled(true);
    tester_->SendBt->setEnabled(true);
}

void TMainForm::Timer1Timer() {
    // Only the tester's own open port is sent on.
    if (!state_.TerminalRepeat || !ComPortMain.Open() || MainPortClosing() || arbiter_.PortOwner() != OwnerTester)
        return;
    // A frame is not sent into an answer still coming: it goes when the
    // answer ends, or at the next tick whatever comes.
    if (answers_.AnswerArriving() && !repeatHeld_) {
        repeatHeld_ = true;
        return;
    }
    SendRepeatFrame();
}

void TMainForm::SendRepeatFrame() {
    const auto bytes = SendTextBytes();
    if (!bytes) {
        StopRepeat();
        TellSendTextTooLong();
        return;
    }
    SendTerminalFrame(*bytes);
}

void TMainForm::SClearBtClick() {
    answers_.Clear();
    tester_->RcvEdit->clear();
}

void TMainForm::SExitBtClick() {
    Timer1->stop();
    state_.TerminalRepeat = false;
    repeatHeld_ = false;
    tester_->RSendBt->setText(QString::fromUtf8(MsgRepeat));
    tester_->SendBt->setEnabled(true);
    // The closed port will bring no answer and no time-out for a request
    // still out: the next Send must not wait for them.
    state_.TerminalAwaiting = false;
    CloseTesterPort();
    ui_->TESTPL->hide();
}

void TMainForm::CloseTesterPort() {
    ui_->ToolBar1->setEnabled(true);
    gateMain_.Cancel();
    const bool held = arbiter_.PortOwner() == OwnerTester;
    try {
        arbiter_.CloseFor(OwnerTester, ComPortMain);
    } catch (const std::exception& e) {
        ShowPortError(state_, ComPortMain.ComNumber(), e);
    }
    if (held) answers_.PortClosed();
}

MainPortListener TMainForm::Listener() const {
    switch (arbiter_.PortOwner()) {
    case OwnerTester: return MainPortListener::Tester;
    case OwnerDeviceProtocol:
        if (!state_.MainPortToTerminal && protocolReplyDone_) return MainPortListener::SettingsWindow;
        break;
    default: break;
    }
    return MainPortListener::Nobody;
}

void TMainForm::Apply(TCustomComPort& CP, const MainPortOutcome& Outcome) {
    for (const MainPortOutcome::TimerSetting& timer : Outcome.Timers)
        if (timer.Handle != 0) CP.SetTimerTrigger(timer.Handle, timer.Ticks, timer.Ticks > 0);
    if (Outcome.TesterShows) tester_->RcvEdit->setText(QString::fromStdString(*Outcome.TesterShows));
    if (Outcome.TesterDone && !state_.TerminalRepeat) CloseTesterPort();
    if (Outcome.TesterDone && state_.TerminalRepeat && repeatHeld_) SendRepeatFrame();
    if (Outcome.ProtocolReplyDone && protocolReplyDone_) protocolReplyDone_();
}

void TMainForm::ComPortMainTrigger(TCustomComPort& CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
    try {
        if (Msg == TriggerAvailMsg) {
            std::vector<uint8_t> bytes(Data);
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(CP.GetChar());
            Apply(CP, answers_.Received(bytes, Listener()));
        } else if (Msg == TriggerTimerMsg) {
            Apply(CP, answers_.TimerExpired(TriggerHandle));
        }
    } catch (const std::exception& e) {
        ShowPortError(state_, CP.ComNumber(), e);
    }
}
