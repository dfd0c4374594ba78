#include "app/protocol_form.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <exception>
#include <utility>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/port_error.h"
#include "app/radio_group.h"
#include "app/settings_file.h"
#include "serial/com_port.h"
#include "ui_protocol_form.h"

namespace {
// The radio groups that each show one field of the settings word by index.
struct FieldGroup {
    QGroupBox* Ui::ProtocolForm::*Group;
    int SettingsFields::*Field;
};
constexpr FieldGroup kFieldGroups[] = {
    {&Ui::ProtocolForm::Baudrate, &SettingsFields::BaudIndex},
    {&Ui::ProtocolForm::Parity, &SettingsFields::Parity},
    {&Ui::ProtocolForm::DataLen, &SettingsFields::DataLen},
    {&Ui::ProtocolForm::StopBit, &SettingsFields::StopBit},
};
}  // namespace

TProtocol::TProtocol(LinkState& State, LinkArbiter& Arbiter, TComPort& ComPortMain,
                     std::filesystem::path SettingsDir, QWidget* Parent)
    : QDialog(Parent),
      ui_(std::make_unique<Ui::ProtocolForm>()),
      State(State),
      Arbiter(Arbiter),
      ComPortMain(ComPortMain),
      SettingsDir(std::move(SettingsDir)) {
    ui_->setupUi(this);
    // A tool window without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ShowMessage = [this](const QString& Text) { ::ShowMessage(this, Text); };

    for (QRadioButton* button : RadioButtons(*ui_->COMPort)) {
        connect(button, &QRadioButton::clicked, this, [this, button] { COM1Click(button); });
    }
    for (QRadioButton* button : RadioButtons(*ui_->Format)) {
        connect(button, &QRadioButton::clicked, this, &TProtocol::FormatClick);
    }
    connect(ui_->OKBt, &QPushButton::clicked, this, &TProtocol::OKBtClick);
    connect(ui_->CancelBt, &QPushButton::clicked, this, &TProtocol::CancelBtClick);
}

TProtocol::~TProtocol() = default;

void TProtocol::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (Event->spontaneous()) return;
    move(screen()->availableGeometry().center() - rect().center());
    FormShow();
}

bool TProtocol::PortChosen() const {
    const int n = State.Settings.ComPortNumber;
    return n >= 1 && n <= MaxComPort && State.ComPresent[n];
}

void TProtocol::FormShow() {
    shown_ = UnpackProtocolCode(State.Settings.ProtocolCode);
    for (const FieldGroup& g : kFieldGroups) {
        QGroupBox& group = *(ui_.get()->*g.Group);
        const int index = shown_.*g.Field;
        if (index < RadioButtons(group).size())
            SetRadioIndex(group, index);
        else
            ClearRadio(group);
    }
    (shown_.Format == CommMode::Rtu ? ui_->FormatRtu : ui_->FormatAscii)->setChecked(true);
    // A stored word may pair RTU with 7 data bits, which the window never allows.
    FormatClick();

    State.Settings.ComPortNumber = shown_.ComPort;
    if (!PortChosen()) State.Settings.ComPortNumber = FirstPresentPort(State.ComPresent).value_or(0);
    ShowPorts();
    if (State.Settings.ComPortNumber == 0) ShowMessage(QString::fromUtf8(MsgNoComPort));
}

void TProtocol::ShowPorts() {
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
        path->setText(path->fontMetrics().elidedText(device, Qt::ElideMiddle, path->maximumWidth()));
        path->setToolTip(device);
        button->setToolTip(device);
    }
}

void TProtocol::COM1Click(QRadioButton* Sender) { State.Settings.ComPortNumber = Sender->property("Tag").toInt(); }

void TProtocol::FormatClick() {
    const bool rtu = ui_->FormatRtu->isChecked();
    if (rtu) ui_->DataLen8->setChecked(true);
    ui_->DataLen->setEnabled(!rtu);
}

int32_t TProtocol::ChosenCode() const {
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
    // A word without a port would open nothing later: keep the one in force.
    if (!PortChosen()) {
        ShowMessage(QString::fromUtf8(MsgNoComPort));
        accept();
        return;
    }
    CommSettings& settings = State.Settings;
    const int32_t code = ChosenCode();
    if (code != settings.ProtocolCode || !State.SettingsFileFound) {
        // The new word holds for this run even when it cannot be saved.
        settings.ProtocolCode = code;
        if (!WriteSettingsFile(SettingsDir, code)) ShowMessage(QString::fromUtf8(MsgSettingsSaveFail));
    }
    accept();
}

void TProtocol::CancelBtClick() {
    try {
        if (ComPortMain.Open()) Arbiter.CloseFor(OwnerDeviceProtocol, ComPortMain);
    } catch (const std::exception& e) {
        ShowPortError(State, ComPortMain.ComNumber(), e);
    }
    QDialog::reject();
}

void TProtocol::reject() { CancelBtClick(); }
