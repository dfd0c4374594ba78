#pragma once
// The controller password dialog: four hex digits, shown as '*', that go to
// a model 'C''s security register when the dialog closes. Made once with
// the monitor, shown modeless over it and above the other windows.
#include <QDialog>

#include <memory>

#include "monitor/password_entry.h"

class PanelControls;
namespace Ui {
class KRVPassword;
}  // namespace Ui

class TKRVPassword : public QDialog {
    Q_OBJECT
public:
    // Panel: the monitor's controls, which the key lists are shown in.
    TKRVPassword(MonitorState& State, MonitorView& View, PanelControls& Panel, QWidget* Parent);
    ~TKRVPassword() override;

    // Shows the dialog for PasswordRegister; while it is open already it
    // stays for the register it was opened for.
    void Ask();
    // Closes it without a word from the user: nothing is sent.
    void Dismiss();

    void FormShow();
    void PassEdit1Change();
    void PassEdit1KeyPress();
    void PassBtClick(bool Cancel);
    void FormClose();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // Esc: as Cancel.
    void reject() override;

private:
    std::unique_ptr<Ui::KRVPassword> ui_;
    PasswordEntry entry_;
    PanelControls& panel_;
    // The window goes without FormClose.
    bool dismissing_ = false;
};
