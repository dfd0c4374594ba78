#pragma once
// The small message box of the protocol change and the firmware update: two
// lines chosen by DispMode, closed after a set time or by its button.
#include <QDialog>

class QLabel;
class QTimer;
class QPushButton;

class TDISPUPDATE : public QDialog {
    Q_OBJECT
public:
    explicit TDISPUPDATE(int DispMode, QWidget* Parent = nullptr);

    void FormShow();
    void Button1Click();
    void CloseMessage();

    const int DispMode;
    QLabel* PWRLB1;
    QLabel* PWRLB2;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // The box's own: it dies with the box and shares nothing with other timers.
    QTimer* CloseTimer;
};
