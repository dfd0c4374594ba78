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

    const int DispMode;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<Ui::DispUpdateForm> ui_;
    // The box's own: it dies with the box and shares nothing with other timers.
    QTimer* CloseTimer;
};
