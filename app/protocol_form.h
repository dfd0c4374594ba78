#pragma once
// The PC communication settings window: the COM port and line format of the
// settings word, chosen with radio groups and saved to the settings file.
#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/comm_settings.h"

struct LinkState;
class LinkArbiter;
class TComPort;
class QRadioButton;
namespace Ui {
class ProtocolForm;
}

class TProtocol : public QDialog {
    Q_OBJECT
public:
    TProtocol(LinkState& State, LinkArbiter& Arbiter, TComPort& ComPortMain,
              std::filesystem::path SettingsDir, QWidget* Parent = nullptr);
    ~TProtocol() override;

    // Where the window's messages go: a message box unless replaced.
    std::function<void(const QString&)> ShowMessage;

    // The window's controls, by their layout names.
    Ui::ProtocolForm& Controls() { return *ui_; }

    void FormShow();
    void COM1Click(QRadioButton* Sender);
    void FormatClick();
    void OKBtClick();
    void CancelBtClick();

    // Escape and the window manager's close take the Cancel path, so the
    // main port is never left open behind a closed window.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // ComPortNumber names a port that is present.
    bool PortChosen() const;
    void ShowPorts();
    // The word of the window's choices. A group that shows no choice (the
    // word holds a value it has no button for) keeps the word's value.
    int32_t ChosenCode() const;

    std::unique_ptr<Ui::ProtocolForm> ui_;
    LinkState& State;
    LinkArbiter& Arbiter;
    TComPort& ComPortMain;
    const std::filesystem::path SettingsDir;
    // The fields of the word the window was opened with.
    SettingsFields shown_;
};
