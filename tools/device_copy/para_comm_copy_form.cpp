/*
 * Runs the device copy window. A package is loaded into the shared CopyState. On START the window
 * checks the address, opens the second port at the chosen line, switches the program's framing to
 * the copy's and lets a CopyConversation decide each frame. Each reply comes back through the
 * router's ReplyDone to pCopyDispatch, and Apply then either sends the next frame or ends the
 * copy. EndCopy is the teardown for failure, completion, a lost port, closing and destruction. It
 * restores the saved framing only while a conversation exists, so a second call leaves the
 * settings alone.
 */
#include "tools/device_copy/para_comm_copy_form.h"

#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>

#include "app/file_dialogs.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "serial/com_port.h"
#include "tools/second_port.h"
#include "tools/tools_constants.h"
#include "ui_para_comm_copy_form.h"

TParaCommCopy::TParaCommCopy(const ToolLinks& Links, CopyState& State, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::ParaCommCopyForm>()), links_(Links), state_(State) {
    Ui::ParaCommCopyForm& u = *ui_;
    u.setupUi(this);
    u.ToolButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // The validator limits the text to three digits; the 1-247 range is checked at START.
    u.DestAddr->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), u.DestAddr));
    // The window opens at the PC's line settings, which reach the line's
    // controllers already.
    const CopyChoices choices = ChoicesOf(links_.State.Settings);
    u.BaudDestSet->setCurrentIndex(choices.Baud);
    u.LengthDestSet->setCurrentIndex(choices.Length);
    u.ParityDestSet->setCurrentIndex(choices.Parity);
    u.StopDestSet->setCurrentIndex(choices.Stop);
    u.ProtocolDestSet->setCurrentIndex(choices.Protocol);
    // Enter in the address must not press a button.
    for (QPushButton* b : {u.SetStartBt, u.SetCloseBt}) b->setAutoDefault(false);
    // A package loaded in an earlier opening is still there.
    u.SetStartBt->setEnabled(state_.Package.has_value());
    connect(u.ToolButton1, &QToolButton::clicked, this, &TParaCommCopy::ToolButton1Click);
    connect(u.SetStartBt, &QPushButton::clicked, this, &TParaCommCopy::STARTBtClick);
    connect(u.SetCloseBt, &QPushButton::clicked, this, &TParaCommCopy::SetCloseBtClick);
}

TParaCommCopy::~TParaCommCopy() {
    // Destruction ends a running copy without the message that done() gives, then detaches from
    // the router.
    if (conversation_) EndCopy();
    links_.Router.Detach(Port1Tool::DeviceCopy);
}

void TParaCommCopy::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only shows raised by the program attach; a show that comes from the window system does not
    // attach again.
    if (!Event->spontaneous()) FormShow();
}

void TParaCommCopy::FormShow() { links_.Router.Attach(Port1Tool::DeviceCopy, *this); }

void TParaCommCopy::SetCloseBtClick() { close(); }

void TParaCommCopy::done(int Result) {
    // The message is given to the parent because this dialog is closing.
    if (conversation_) {
        EndCopy();
        ShowMessageLater(parentWidget(), QString::fromUtf8(MsgCopyInterrupted));
    }
    links_.Router.Detach(Port1Tool::DeviceCopy);
    QDialog::done(Result);
}

void TParaCommCopy::ShowStatus(const std::string& Text) { ui_->Label2->setText(QString::fromStdString(Text)); }

CopyChoices TParaCommCopy::Choices() const {
    const Ui::ParaCommCopyForm& u = *ui_;
    return {u.BaudDestSet->currentIndex(), u.LengthDestSet->currentIndex(), u.ParityDestSet->currentIndex(),
            u.StopDestSet->currentIndex(), u.ProtocolDestSet->currentIndex()};
}

void TParaCommCopy::ToolButton1Click() {
    const auto path = RunFileDialog(links_.OpenDialog(), MsgPacFileFilter, this);
    if (!path) return;
    // Whatever was loaded before is not what the user asked for now.
    state_.Package.reset();
    ui_->SetStartBt->setEnabled(false);
    // A refused file leaves START disabled, and the package loaded before it is gone as well.
    const CopyPackageRead read = ReadCopyPackage(*path);
    if (!read.Package) {
        ShowFileError(this, QString::fromUtf8(read.Refusal.Text), QString::fromUtf8(read.Refusal.Caption));
        return;
    }
    state_.Package = read.Package;
    // The version text shown with the load message, and kept for the next opening, comes from the
    // new buffer.
    FormatBufferVersion(state_.CopyVersionText, state_.Package->Buffer);
    ShowMessage(this, QString::fromStdString(state_.CopyVersionText + MsgParametersLoaded),
                QString::fromUtf8(MsgDoneCaption));
    ui_->SetStartBt->setEnabled(true);
}

void TParaCommCopy::STARTBtClick() {
    Ui::ParaCommCopyForm& u = *ui_;
    // Ignores START without a package, and a second START while a copy runs.
    if (!state_.Package || conversation_) return;
    const std::optional<uint8_t> station = CopyDestAddressOf(u.DestAddr->text().toStdString());
    if (!station) {
        ShowStatus(MsgCopyBadAddress);
        return;
    }
    const CopyLine line = LineOfChoices(Choices());
    // pOpenCom has already put the reason in Label2.
    if (!pOpenCom(line)) return;
    // The router ends each reply by the framing in force: the copy's own
    // until it is over.
    CommSettings& settings = links_.State.Settings;
    // The saved framing is put back by EndCopy however the copy ends.
    pcMode_ = settings.CommMode;
    settings.CommMode = line.Mode;
    conversation_.emplace(*state_.Package, *station, line.Mode);
    // Loader, address box and START stay locked until EndCopy enables them again.
    for (QWidget* w : {static_cast<QWidget*>(u.ToolButton1), static_cast<QWidget*>(u.DestBox),
                       static_cast<QWidget*>(u.SetStartBt)})
        w->setEnabled(false);
    ShowStatus(MsgWritingSettings);
    u.DetectBar->setMaximum(CopyBarMost);
    u.DetectBar->setValue(0);
    u.DetectBar->setVisible(true);
    // Start always returns a Send for step 0, so this puts the first frame out.
    Apply(conversation_->Start());
}

bool TParaCommCopy::pOpenCom(const CopyLine& Line) {
    const int number = links_.State.Settings.ComPortNumber;
    // The port chooser is not for this window: no number, no port.
    if (number == 0) {
        ShowStatus(PortMissing(number).Text);
        return false;
    }
    Port1State& p = links_.Router.State();
    try {
        ApplyCopyLine(links_.Port1, number, Line);
        // When OpenSecondPort refuses, only the status is shown and nothing is closed.
        if (OpenSecondPort(links_, OwnerDeviceCopy, p.CopyTimer, p.CopyReplyTicks)) return true;
        ShowStatus(MsgComPortInUse);
        return false;
    } catch (const std::exception& e) {
        ShowStatus(OpenFailureOf(links_.State, number, e).Text);
    }
    // Reached only after an exception, so the port is closed for this tool before returning false.
    CloseSecondPort(links_, Port1Tool::DeviceCopy, OwnerDeviceCopy, p.CopyTimer);
    return false;
}

void TParaCommCopy::Apply(const CopyOutcome& Outcome) {
    // Progress is set before the kind is looked at: Completed fills the bar, and a failure, which
    // carries none, leaves it where it was.
    if (Outcome.Progress) ui_->DetectBar->setValue(*Outcome.Progress);
    if (Outcome.What == CopyOutcome::Kind::Send) {
        pSendCopyCmd(Outcome.Frame);
        return;
    }
    EndCopy();
    ShowStatus(Outcome.Text);
}

void TParaCommCopy::pSendCopyCmd(const std::vector<uint8_t>& Frame) {
    Ui::ParaCommCopyForm& u = *ui_;
    // This is the copy's framing, which STARTBtClick put into the settings.
    const CommMode mode = links_.State.Settings.CommMode;
    u.SendCopyEdit->setText(QString::fromStdString(CopyFrameText(mode, Frame)));
    u.RecvCopyEdit->clear();
    // A send that throws ends the copy at once and shows the port error instead of waiting for a
    // reply.
    SendOnSecondPort(links_, Port1Tool::DeviceCopy, Frame, [this](const std::exception& e) {
        EndCopy();
        ShowStatus(PortErrorText(links_.State, links_.Port1.ComNumber(), e));
    });
}

void TParaCommCopy::pCopyDispatch() {
    // A reply that arrives after the copy has ended is ignored.
    if (!conversation_) return;
    const Port1State& p = links_.Router.State();
    const auto reply = links_.Router.Reply(Port1Tool::DeviceCopy);
    ui_->RecvCopyEdit->setText(QString::fromLatin1(CopyFrameText(links_.State.Settings.CommMode, reply)));
    Apply(conversation_->ReplyDone(p.Port1Result, reply));
}

void TParaCommCopy::PortGone() {
    EndCopy();
    ShowStatus(PortGoneText(links_.State, links_.Port1.ComNumber()));
}

void TParaCommCopy::EndCopy() {
    Ui::ParaCommCopyForm& u = *ui_;
    // Restores the framing only once per copy; after that, conversation_ is empty.
    if (conversation_) links_.State.Settings.CommMode = pcMode_;
    conversation_.reset();
    // Closes even when no copy runs, as when PortGone arrives between copies.
    CloseSecondPort(links_, Port1Tool::DeviceCopy, OwnerDeviceCopy, links_.Router.State().CopyTimer);
    u.ToolButton1->setEnabled(true);
    u.DestBox->setEnabled(true);
    // START comes back only while a package is loaded.
    u.SetStartBt->setEnabled(state_.Package.has_value());
}
