#pragma once
// The small message box of the protocol change and the firmware update: two
// lines chosen by DispMode, closed after a set time or by its button.
#include <QDialog>

#include <memory>

class QTimer;
namespace Ui {
class DispUpdateForm;
}

class TDISPUPDATE : public QDialog {
    Q_OBJECT
public:
    explicit TDISPUPDATE(int DispMode, QWidget* Parent = nullptr);
    ~TDISPUPDATE() override;

    // The box's controls (PWRLB1, PWRLB2, Button1), by their layout names.
    Ui::DispUpdateForm& Controls() { return *ui_; }

    void FormShow();
    void Button1Click();
    void CloseMessage();
    // Escape and the window's close: a box without a button stays for its
    // time, whoever waits for it to close goes on only then; a box with one
    // closes as its button does.
    void reject() override;

    const int DispMode;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Each line shows whole: a text wider than its label widens the labels
    // and the box.
    void FitTexts();

    std::unique_ptr<Ui::DispUpdateForm> ui_;
    // The box's own: it dies with the box and shares nothing with other timers.
    QTimer* CloseTimer;
};
