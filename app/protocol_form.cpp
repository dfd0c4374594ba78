/*
 * Shows the stored settings word unpacked into radio groups and, on OK, packs the choices back and
 * saves them. The detect panel runs a BusScan or a ProtocolChange over the main port, claimed from
 * the arbiter as OwnerDeviceProtocol. Each scan or change starts with BeginConversation and ends
 * in EndConversation, whose counter bump silences callbacks made through WhileCurrent in the ended
 * one. Answers reach ProtocolReplyDone through the link's reply callback, and it hands them to
 * whichever of the two is running. The member-pointer tables let one loop treat every field group
 * or combo pair alike.
 */
#include "app/protocol_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "app/disp_update_form.h"
#include "app/line_gate.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_port_answers.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "app/port_setup.h"
#include "app/radio_group.h"
#include "app/settings_file.h"
#include "serial/com_port.h"
#include "serial/error_codes.h"
#include "serial/exceptions.h"
#include "serial/ticks.h"
#include "ui_protocol_form.h"

namespace {
// The radio groups that each show one field of the settings word by index.
struct FieldGroup {
    QGroupBox* Ui::ProtocolForm::*Group;
    int SettingsFields::*Field;
};
// FormShow, ChosenCode and SETBtClick all walk this table, so a group listed here is read and
// written by each of them.
constexpr FieldGroup kFieldGroups[] = {
    {&Ui::ProtocolForm::Baudrate, &SettingsFields::BaudIndex},
    {&Ui::ProtocolForm::Parity, &SettingsFields::Parity},
    {&Ui::ProtocolForm::DataLen, &SettingsFields::DataLen},
    {&Ui::ProtocolForm::StopBit, &SettingsFields::StopBit},
};

// The combos of each format digit: the preset of the present format, whose
// first item is "UNKNOW", and the new setting of the protocol change.
struct DigitCombos {
    FormatDigit Digit;
    QComboBox* Ui::ProtocolForm::*Preset;
    QComboBox* Ui::ProtocolForm::*After;
};
// A preset combo's index is its digit plus one, item 0 standing for an unknown digit; an After
// combo's index is the digit itself.
constexpr DigitCombos kDigitCombos[] = {
    {FormatDigit::Baud, &Ui::ProtocolForm::BaudPreSet, &Ui::ProtocolForm::AfterBaud},
    {FormatDigit::Parity, &Ui::ProtocolForm::ParityPreSet, &Ui::ProtocolForm::AfterParity},
    {FormatDigit::DataBits, &Ui::ProtocolForm::LengthPreSet, &Ui::ProtocolForm::AfterLength},
    {FormatDigit::StopBits, &Ui::ProtocolForm::StopPreSet, &Ui::ProtocolForm::AfterStop},
    {FormatDigit::Framing, &Ui::ProtocolForm::ProtocolPreSet, &Ui::ProtocolForm::AfterProtocol},
};
}  // namespace

TProtocol::TProtocol(LinkState& State, LinkArbiter& Arbiter, MainPortLink Link,
                     std::filesystem::path SettingsDir, QWidget* Parent)
    : QDialog(Parent),
      ui_(std::make_unique<Ui::ProtocolForm>()),
      State(State),
      Arbiter(Arbiter),
      MainPort(std::move(Link)),
      SettingsDir(std::move(SettingsDir)) {
    // The controls must exist before any connection below touches them.
    ui_->setupUi(this);
    // A tool window without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ShowMessage = [this](const QString& Text) { ::ShowMessage(this, Text); };
    // The box is opened through a queued call, so it appears only after the handler asking for it
    // has returned.
    ShowUpdateBox = [this](int DispMode, std::function<void()> Closed) {
        QMetaObject::invokeMethod(
            this,
            [this, DispMode, Closed = std::move(Closed)] {
                // Parented to the window and deleted on close, so no box outlives its closing.
                auto* box = new TDISPUPDATE(DispMode, this);
                box->setAttribute(Qt::WA_DeleteOnClose);
                if (Closed) connect(box, &QDialog::finished, this, Closed);
                box->setModal(true);
                box->show();
            },
            Qt::QueuedConnection);
    };

    // Each COM button carries its COM number in the "Tag" property; the button is passed along so
    // the handler reads it.
    for (QRadioButton* button : RadioButtons(*ui_->COMPort)) {
        connect(button, &QRadioButton::clicked, this, [this, button] { COM1Click(button); });
    }
    for (QRadioButton* button : RadioButtons(*ui_->Format)) {
        connect(button, &QRadioButton::clicked, this, &TProtocol::FormatClick);
    }
    connect(ui_->OKBt, &QPushButton::clicked, this, &TProtocol::OKBtClick);
    connect(ui_->CancelBt, &QPushButton::clicked, this, &TProtocol::CancelBtClick);

    connect(ui_->AutoDetectBt, &QPushButton::clicked, this, &TProtocol::AutoDetectBtClick);
    connect(ui_->SetStartBt, &QPushButton::clicked, this, &TProtocol::SetStartBtClick);
    connect(ui_->SETBt, &QPushButton::clicked, this, &TProtocol::SETBtClick);
    connect(ui_->SetCloseBt, &QPushButton::clicked, this, &TProtocol::SetCloseBtClick);
    // Every preset and new-setting combo goes through AddrPreSetCloseUp, which keeps the SET
    // button and the combos consistent after any choice.
    connect(ui_->AddrPreSet, &QComboBox::activated, this, &TProtocol::AddrPreSetCloseUp);
    for (const DigitCombos& c : kDigitCombos) {
        connect(ui_.get()->*c.Preset, &QComboBox::activated, this, &TProtocol::AddrPreSetCloseUp);
        connect(ui_.get()->*c.After, &QComboBox::activated, this, &TProtocol::AddrPreSetCloseUp);
    }
    // Both address fields share one handler, which tells them apart by the sender.
    for (QLineEdit* edit : {ui_->BeforeAddr, ui_->AfterAddr})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { BeforeAddrChange(edit); });
    // Seeded from the layout so the first rejected edit has a text to fall back to.
    beforeAddrText_ = ui_->BeforeAddr->text();
    afterAddrText_ = ui_->AfterAddr->text();

    SetUpResultTable();

    // The panel keeps its size while its status lines and gauge come and go.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->AutoDetectLb, ui_->TimeStamp, ui_->DetectBar}) {
        // Hidden widgets keep their space, so showing or hiding status lines does not resize the
        // panel.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // The link calls back into this window; the destructor clears both callbacks again.
    MainPort.SetReplyDone([this] { ProtocolReplyDone(); });
    MainPort.SetPortGone([this] { MainPortGone(); });
}

TProtocol::~TProtocol() {
    // Cleared before the conversation ends, so the link no longer holds handlers of a window being
    // destroyed.
    MainPort.SetReplyDone({});
    MainPort.SetPortGone({});
    EndConversation();
}

void TProtocol::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only a show the application asks for reloads the word; the window system's own show events
    // are ignored.
    if (Event->spontaneous()) return;
    FormShow();
    Centre();
}

void TProtocol::Centre() {
    // The detect panel changes the window's size: it is placed again whole.
    if (layout()) layout()->activate();
    move(screen()->availableGeometry().center() - rect().center());
}

bool TProtocol::ControllerMode() const {
    return State.ProtocolDialogMode == ProtocolDialogKind::ControllerProtocol;
}

bool TProtocol::PortChosen() const {
    const int n = State.Settings.ComPortNumber;
    // A number outside 1 to MaxComPort is never used as an index into ComPresent.
    return n >= 1 && n <= MaxComPort && State.ComPresent[n];
}

void TProtocol::FormShow() {
    shown_ = UnpackProtocolCode(State.Settings.ProtocolCode);
    for (const FieldGroup& g : kFieldGroups) {
        QGroupBox& group = *(ui_.get()->*g.Group);
        const int index = shown_.*g.Field;
        // A word value with no button clears the group, and ChosenCode then keeps the word's own
        // value.
        if (index < RadioButtons(group).size())
            SetRadioIndex(group, index);
        else
            ClearRadio(group);
    }
    (shown_.Format == CommMode::Rtu ? ui_->FormatRtu : ui_->FormatAscii)->setChecked(true);
    // A stored word may pair RTU with 7 data bits, which the window never allows.
    FormatClick();

    State.Settings.ComPortNumber = shown_.ComPort;
    // A stored port that is absent falls back to the first present one; with none present the
    // number becomes 0 and the user is told.
    if (!PortChosen()) State.Settings.ComPortNumber = FirstPresentPort(State.ComPresent).value_or(0);
    ShowPorts();
    if (State.Settings.ComPortNumber == 0) ShowMessage(QString::fromUtf8(MsgNoComPort));
    if (ControllerMode()) PrepareProtocolChange();
}

void TProtocol::ShowPorts() {
    // Cleared first, so no button stays checked when ComPortNumber is 0 or names no button.
    ClearRadio(*ui_->COMPort);
    for (QRadioButton* button : RadioButtons(*ui_->COMPort)) {
        const int n = button->property("Tag").toInt();
        const bool present = State.ComPresent[n];
        button->setEnabled(present);
        if (n == State.Settings.ComPortNumber) button->setChecked(true);
        // The device stands beside its COM name; a long path is cut in the
        // middle, whole in the hint.
        auto* path = ui_->COMPort->findChild<QLabel*>(button->objectName() + QStringLiteral("Path"));
        const QString device = present ? QString::fromStdString(State.ComPath[n]) : QString();
        // Cut to the label's maximum width; the full path stays in both tooltips.
        path->setText(path->fontMetrics().elidedText(device, Qt::ElideMiddle, path->maximumWidth()));
        path->setToolTip(device);
        button->setToolTip(device);
    }
}

void TProtocol::COM1Click(QRadioButton* Sender) { State.Settings.ComPortNumber = Sender->property("Tag").toInt(); }

void TProtocol::FormatClick() {
    const bool rtu = ui_->FormatRtu->isChecked();
    // RTU forces eight data bits and locks the group, so the window never yields RTU at seven data
    // bits.
    if (rtu) ui_->DataLen8->setChecked(true);
    ui_->DataLen->setEnabled(!rtu);
}

int32_t TProtocol::ChosenCode() const {
    // Starting from the shown word keeps every field no group holds, and any group with no choice.
    SettingsFields fields = shown_;
    fields.ComPort = State.Settings.ComPortNumber;
    for (const FieldGroup& g : kFieldGroups) {
        const int index = RadioIndex(*(ui_.get()->*g.Group));
        if (index >= 0) fields.*g.Field = index;
    }
    fields.Format = ui_->FormatRtu->isChecked() ? CommMode::Rtu : CommMode::Ascii;
    return PackProtocolCode(fields);
}

void TProtocol::OKBtClick() {
    // The conversation ends first, so the main port is closed and given back before the window
    // goes.
    EndConversation();
    // A word without a port would open nothing later: keep the one in force.
    if (!PortChosen()) {
        ShowMessage(QString::fromUtf8(MsgNoComPort));
        accept();
        return;
    }
    CommSettings& settings = State.Settings;
    const int32_t code = ChosenCode();
    // A missing settings file is written even when the word is unchanged.
    if (code != settings.ProtocolCode || !State.SettingsFileFound) {
        // The new word holds for this run even when it cannot be saved.
        settings.ProtocolCode = code;
        if (!WriteSettingsFile(SettingsDir, code)) ShowMessage(QString::fromUtf8(MsgSettingsSaveFail));
    }
    accept();
}

void TProtocol::CancelBtClick() {
    EndConversation();
    QDialog::reject();
}

void TProtocol::reject() { CancelBtClick(); }

// The line for the window's conversations.

bool TProtocol::OpenMainPort() {
    TComPort& port = MainPort.Port;
    // Already held and open for this window: reused without adding timer triggers.
    if (Arbiter.PortOwner() == OwnerDeviceProtocol && port.Open()) return true;
    // A failed open raises and leaves the line free.
    if (!Arbiter.OpenFor(OwnerDeviceProtocol, port)) {
        ShowMessage(QString::fromUtf8(MsgComPortInUse));
        return false;
    }
    // Taken in its own statement so the scan timer is always added first and the other trigger
    // second.
    const uint16_t scanTimer = port.AddTimerTrigger();
    MainPort.Answers.PortOpened(port.AddTimerTrigger(), scanTimer);
    return true;
}

void TProtocol::ShowLineError(const std::exception& Error) {
    ShowPortError(State, State.Settings.ComPortNumber, Error);
}

void TProtocol::ApplyLine(int Index) { ApplyCommSettings(MainPort.Port, LineOf(Index, State.Settings.ComPortNumber)); }

// The open check runs now and raises to the caller; everything after it happens later, when the
// gate lets the frame go.
void TProtocol::SendOnMainPort(const std::vector<uint8_t>& Frame, int Ticks,
                               std::function<void(const std::exception&)> Failed) {
    TComPort& port = MainPort.Port;
    if (port.PortState() != psOpen) CheckException(&port, secCommNotOpen);
    // Wrapped in WhileCurrent, so a frame queued in an ended conversation is never written.
    MainPort.Gate.Send(Frame, WhileCurrent([this, Frame, Ticks, Failed = std::move(Failed)] {
        TComPort& port = MainPort.Port;
        try {
            // Checked again, since the port may have closed between queueing and sending.
            if (port.PortState() != psOpen) CheckException(&port, secCommNotOpen);
            port.PutBlock(Frame.data(), static_cast<uint16_t>(Frame.size()));
            // The listener gets the wait in milliseconds (Ticks times TickMs), while MainScanTimer
            // is armed in ticks.
            MainPort.Answers.RequestSent(MainPortListener::SettingsWindow, Frame, static_cast<int>(Ticks * TickMs));
            port.SetTimerTrigger(State.MainScanTimer, Ticks, true);
        } catch (const std::exception& e) {
            Failed(e);
        }
    }));
}

void TProtocol::BeginConversation() {
    // Any running scan or change is ended first, so only one conversation ever holds the line.
    EndConversation();
    ui_->COMPort->setEnabled(false);
}

void TProtocol::EndConversation() {
    // The bump makes every WhileCurrent callback of the ended conversation do nothing.
    ++conversation_;
    MainPort.Gate.Cancel();
    scan_.Stop();
    change_.Stop();
    ui_->COMPort->setEnabled(true);
    ui_->SetStartBt->setText(QString::fromUtf8(MsgStartCaps));
    // When the window does not hold the line, there is nothing to close; this holds on OK, cancel
    // or destruction with nothing running.
    if (Arbiter.PortOwner() != OwnerDeviceProtocol) return;
    try {
        Arbiter.CloseFor(OwnerDeviceProtocol, MainPort.Port);
    } catch (const std::exception& e) {
        // A failed close is shown, and the answers listener is still told the port closed.
        ShowLineError(e);
    }
    MainPort.Answers.PortClosed();
}

void TProtocol::MainPortGone() {
    ShowPortGone(State, MainPort.Port.ComNumber());
    // Ends whichever conversation is running in its own way, so its status line says why.
    if (scan_.ScanRunning)
        ScanEnded(MsgSearchAborted);
    else if (change_.Running())
        ChangeEnded(QString::fromUtf8(MsgDeviceGone));
    else
        EndConversation();
}

std::function<void()> TProtocol::WhileCurrent(std::function<void()> Then) {
    // The counter value is taken when the callback is made and compared when it runs.
    return [this, Then = std::move(Then), current = conversation_] {
        if (current == conversation_) Then();
    };
}

void TProtocol::ProtocolReplyDone() {
    if (scan_.ScanRunning)
        NextDetectProbe(scan_.Answered(State.MainRxText));
    else if (change_.Running())
        ProtocolChangeStep(change_.Answered(State.MainRxText));
}

// The presets and the new settings.

FormatDigits TProtocol::PresetDigits() const {
    FormatDigits digits;
    for (const DigitCombos& c : kDigitCombos) {
        const int index = (ui_.get()->*c.Preset)->currentIndex();
        // Item 0 leaves the digit empty, meaning unknown.
        if (index > 0) digits[static_cast<size_t>(c.Digit)] = index - 1;
    }
    return digits;
}

void TProtocol::ShowPresets(const FormatDigits& Digits) {
    for (const DigitCombos& c : kDigitCombos)
        (ui_.get()->*c.Preset)->setCurrentIndex(Digits[static_cast<size_t>(c.Digit)].value_or(-1) + 1);
}

FormatDigits TProtocol::AfterDigits() const {
    FormatDigits digits;
    for (const DigitCombos& c : kDigitCombos)
        digits[static_cast<size_t>(c.Digit)] = std::max((ui_.get()->*c.After)->currentIndex(), 0);
    return digits;
}

void TProtocol::ShowAfter(const FormatDigits& Digits) {
    for (const DigitCombos& c : kDigitCombos)
        (ui_.get()->*c.After)->setCurrentIndex(Digits[static_cast<size_t>(c.Digit)].value_or(0));
}

void TProtocol::AddrPreSetCloseUp() {
    if (ControllerMode()) {
        // SET is enabled only in controller mode, and only while the presets name a whole format.
        ui_->SETBt->setEnabled(IndexOf(PresetDigits()).has_value());
        ShowAfter(ControllerFraming(AfterDigits()));
    } else {
        ui_->SETBt->setEnabled(false);
    }
    // The presets are rewritten with ControllerFraming's form of what they hold, in either mode.
    ShowPresets(ControllerFraming(PresetDigits()));
}

void TProtocol::BeforeAddrChange(QLineEdit* Sender) {
    const bool before = Sender == ui_->BeforeAddr;
    QString& previous = before ? beforeAddrText_ : afterAddrText_;
    const AddressEdit edit = EditAddress(Sender->text().toStdString(), previous.toStdString());
    previous = QString::fromStdString(edit.Text);
    if (Sender->text() != previous) {
        // The blocker stops the correction from re-entering this handler through textChanged.
        const QSignalBlocker quiet(Sender);
        Sender->setText(previous);
    }
    // Only a valid address is stored; an empty field leaves the last address in place.
    if (edit.Value) (before ? change_.CurAddr : change_.NewAddr) = *edit.Value;
}

void TProtocol::SETBtClick() {
    const auto present = IndexOf(PresetDigits());
    if (!present) return;
    if (!ControllerMode()) {
        // Outside controller mode SET only copies the preset format into the radio groups, with
        // FormatClick applying the RTU data-bit rule.
        const SettingsFields fields = FieldsOf(*present);
        for (const FieldGroup& g : kFieldGroups) SetRadioIndex(*(ui_.get()->*g.Group), fields.*g.Field);
        (fields.Format == CommMode::Rtu ? ui_->FormatRtu : ui_->FormatAscii)->setChecked(true);
        FormatClick();
        return;
    }
    // The panel stays disabled while the change runs.
    ui_->DetectPL->setEnabled(false);
    ui_->AutoDetectLb->setText(QString::fromUtf8(MsgProtocolChanging));
    BeginConversation();
    ProtocolChangeStep(change_.Start(*present, *IndexOf(AfterDigits()), ui_->SyncChk->isChecked()));
}

void TProtocol::SetCloseBtClick() {
    EndConversation();
    if (ControllerMode()) {
        // In controller mode the window goes back to PC settings mode and closes without saving
        // the word.
        State.ProtocolDialogMode = ProtocolDialogKind::PcSettings;
        QDialog::reject();
        return;
    }
    // Outside controller mode the detect panel is hidden and the smaller window centred again.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->DetectPL, ui_->AutoDetectLb, ui_->DetectBar, ui_->TimeStamp})
        w->hide();
    Centre();
}
