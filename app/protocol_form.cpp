#include "app/protocol_form.h"

#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <exception>
#include <utility>

#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_box.h"
#include "app/message_strings.h"
#include "app/radio_group.h"
#include "app/settings_file.h"
#include "platform/exception_display.h"
#include "serial/com_port.h"
#include "ui_protocol_form.h"

namespace {
constexpr int DataLen8Bits = 1;
constexpr int FormatRtu = 1;
}  // namespace

TProtocol::TProtocol(LinkState& State, LinkArbiter& Arbiter, TComPort& ComPortMain,
                     std::filesystem::path SettingsDir, QWidget* Parent)
    : QDialog(Parent),
      State(State),
      Arbiter(Arbiter),
      ComPortMain(ComPortMain),
      SettingsDir(std::move(SettingsDir)) {
    Ui::ProtocolForm ui;
    ui.setupUi(this);
    COMPort = ui.COMPort;
    COM1 = ui.COM1;
    COM2 = ui.COM2;
    COM3 = ui.COM3;
    COM4 = ui.COM4;
    COM5 = ui.COM5;
    COM6 = ui.COM6;
    COM7 = ui.COM7;
    COM8 = ui.COM8;
    COM9 = ui.COM9;
    COM10 = ui.COM10;
    COM11 = ui.COM11;
    COM12 = ui.COM12;
    Baudrate = ui.Baudrate;
    Parity = ui.Parity;
    DataLen = ui.DataLen;
    Format = ui.Format;
    StopBit = ui.StopBit;
    OKBt = ui.OKBt;
    CancelBt = ui.CancelBt;
    AutoDetectBt = ui.AutoDetectBt;
    DetectPL = ui.DetectPL;

    // A tool window without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ShowMessage = [this](const QString& Text) { ::ShowMessage(this, Text); };

    for (QRadioButton* button : RadioButtons(*COMPort)) {
        connect(button, &QRadioButton::clicked, this, [this, button] { COM1Click(button); });
    }
    for (QRadioButton* button : RadioButtons(*Format)) {
        connect(button, &QRadioButton::clicked, this, &TProtocol::FormatClick);
    }
    connect(OKBt, &QPushButton::clicked, this, &TProtocol::OKBtClick);
    connect(CancelBt, &QPushButton::clicked, this, &TProtocol::CancelBtClick);
}

void TProtocol::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (Event->spontaneous()) return;
    move(screen()->availableGeometry().center() - rect().center());
    FormShow();
}

bool TProtocol::PortChosen() const {
    const int n = State.Settings.ComPortNumber;
    return n >= 1 && n <= MaxComPort && State.ComPresent[n] == 1;
}

void TProtocol::FormShow() {
    CommSettings& settings = State.Settings;
    const int32_t code = settings.ProtocolCode;
    SetRadioIndex(*Format, (code >> 7) & 0x01);
    SetRadioIndex(*StopBit, code & 0x01);
    settings.ComPortNumber = code >> 8;
    SetRadioIndex(*Baudrate, (code >> 4) & 0x07);
    SetRadioIndex(*Parity, (code >> 2) & 0x03);
    SetRadioIndex(*DataLen, (code >> 1) & 0x01);
    // A stored word may pair RTU with 7 data bits, which the window never allows.
    FormatClick();

    if (!PortChosen()) {
        settings.ComPortNumber = 0;
        for (int n = 1; n <= MaxComPort; ++n) {
            if (State.ComPresent[n] == 1) {
                settings.ComPortNumber = n;
                break;
            }
        }
    }
    for (QRadioButton* button : RadioButtons(*COMPort)) {
        const int n = button->property("Tag").toInt();
        const bool present = State.ComPresent[n] == 1;
        button->setEnabled(present);
        button->setToolTip(present ? QString::fromStdString(State.ComPath[n]) : QString());
        if (n == settings.ComPortNumber) button->setChecked(true);
    }
    if (settings.ComPortNumber == 0) ShowMessage(QString::fromUtf8(MsgNoComPort));
}

void TProtocol::COM1Click(QRadioButton* Sender) { State.Settings.ComPortNumber = Sender->property("Tag").toInt(); }

void TProtocol::FormatClick() {
    const bool rtu = RadioIndex(*Format) == FormatRtu;
    if (rtu) SetRadioIndex(*DataLen, DataLen8Bits);
    DataLen->setEnabled(!rtu);
}

void TProtocol::OKBtClick() {
    // A word without a port would open nothing later: keep the one in force.
    if (!PortChosen()) {
        ShowMessage(QString::fromUtf8(MsgNoComPort));
        accept();
        return;
    }
    CommSettings& settings = State.Settings;
    const int32_t code = PackProtocolCode(settings.ComPortNumber, RadioIndex(*Baudrate), RadioIndex(*Parity),
                                          RadioIndex(*DataLen), RadioIndex(*StopBit), RadioIndex(*Format));
    if (code != settings.ProtocolCode || State.SettingsFileFound != 1) {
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
        ShowException(e);
    }
    QDialog::reject();
}

void TProtocol::reject() { CancelBtClick(); }
