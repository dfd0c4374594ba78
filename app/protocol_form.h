#pragma once
// The PC communication settings window: the COM port and line format of the
// settings word, chosen with radio groups and saved to the settings file.
#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>

struct LinkState;
class LinkArbiter;
class TComPort;
class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TProtocol : public QDialog {
    Q_OBJECT
public:
    TProtocol(LinkState& State, LinkArbiter& Arbiter, TComPort& ComPortMain,
              std::filesystem::path SettingsDir, QWidget* Parent = nullptr);

    // Where the window's messages go: a message box unless replaced.
    std::function<void(const QString&)> ShowMessage;

    void FormShow();
    void COM1Click(QRadioButton* Sender);
    void FormatClick();
    void OKBtClick();
    void CancelBtClick();

    // Escape and the window manager's close take the Cancel path, so the
    // main port is never left open behind a closed window.
    void reject() override;

    QGroupBox* COMPort;
    QRadioButton *COM1, *COM2, *COM3, *COM4, *COM5, *COM6, *COM7, *COM8, *COM9, *COM10, *COM11, *COM12;
    QGroupBox* Baudrate;
    QGroupBox* Parity;
    QGroupBox* DataLen;
    QGroupBox* Format;
    QGroupBox* StopBit;
    QPushButton* OKBt;
    QPushButton* CancelBt;
    QPushButton* AutoDetectBt;
    QFrame* DetectPL;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // ComPortNumber names a port that is present.
    bool PortChosen() const;

    LinkState& State;
    LinkArbiter& Arbiter;
    TComPort& ComPortMain;
    const std::filesystem::path SettingsDir;
};
