#pragma once
// The key dialog of a keyed firmware file: the user types the file's
// four-digit key, shown as password dots. The key is kept nowhere: the
// caller reads FileKey once the dialog has closed.
#include <QDialog>

#include <memory>

namespace Ui {
class PasswordForm;
}  // namespace Ui

class TPASSWORD : public QDialog {
    Q_OBJECT
public:
    explicit TPASSWORD(QWidget* Parent = nullptr);
    ~TPASSWORD() override;

    Ui::PasswordForm& Controls() { return *ui_; }

    void FormShow();
    // Enter in the key box presses OK.
    void PASSEDITKeyPress();
    // The digits typed as a number (0 when none), and closes.
    void ConfirmBtClick();

    // 0 until OK is pressed.
    int FileKey = 0;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<Ui::PasswordForm> ui_;
};
