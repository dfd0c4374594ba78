#pragma once
// The about box: the program's title and version.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TABOUT : public QDialog {
    Q_OBJECT
public:
    explicit TABOUT(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

    void FormShow();

protected:
    void showEvent(QShowEvent* Event) override;
};
