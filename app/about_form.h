#pragma once
// The about box: the program's title and version.
#include <QDialog>

#include <memory>

namespace Ui {
class AboutForm;
}

class TABOUT : public QDialog {
    Q_OBJECT
public:
    explicit TABOUT(QWidget* parent = nullptr);
    ~TABOUT() override;

    // The box's controls, by their layout names.
    Ui::AboutForm& Controls() { return *ui_; }

    void FormShow();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<Ui::AboutForm> ui_;
};
