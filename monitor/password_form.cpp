/*
 * Qt side of PasswordEntry: the edit's and buttons' signals go to it, and the panel changes it
 * returns are applied to the monitor's controls. Enter, OK, Cancel, Esc and the close box all end
 * in close(), whose closeEvent runs FormClose; Cancel and Esc empty the edit first, so Close finds
 * no four digits and sends nothing. Dismiss sets dismissing_ around close(), so FormClose is
 * skipped and PasswordEntry::Dismiss is used instead.
 */
#include "monitor/password_form.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/upper_case_edit.h"
#include "monitor/panel_controls.h"
#include "ui_krv_password_form.h"

TKRVPassword::TKRVPassword(MonitorState& State, MonitorView& View, PanelControls& Panel, QWidget* Parent)
    : QDialog(Parent), ui_(std::make_unique<Ui::KRVPassword>()), entry_(State, View), panel_(Panel) {
    ui_->setupUi(this);
    // A title with its close box, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    ForceUpperCase(*ui_->PassEdit1);
    connect(ui_->PassEdit1, &QLineEdit::textChanged, this, &TKRVPassword::PassEdit1Change);
    connect(ui_->PassEdit1, &QLineEdit::returnPressed, this, &TKRVPassword::PassEdit1KeyPress);
    connect(ui_->PassBt, &QPushButton::clicked, this, [this] { PassBtClick(false); });
    connect(ui_->CancelBt, &QPushButton::clicked, this, [this] { PassBtClick(true); });
}

TKRVPassword::~TKRVPassword() = default;

void TKRVPassword::Ask() {
    // While shown, the entry keeps the register and controller from its Open; raising the dialog
    // leaves them, so a new PasswordRegister waits for the next opening.
    if (isVisible()) {
        raise();
        return;
    }
    entry_.Open();
    show();
}

void TKRVPassword::Dismiss() {
    if (!isVisible()) return;
    dismissing_ = true;
    close();
    dismissing_ = false;
    ui_->PassEdit1->clear();
    panel_.Apply(entry_.Dismiss());
}

void TKRVPassword::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TKRVPassword::FormShow() {
    // Over the monitor, wherever it stands now.
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
    ui_->PassEdit1->setFocus();
}

void TKRVPassword::PassEdit1Change() {
    const std::string kept = entry_.Change(ui_->PassEdit1->text().toStdString());
    // Nothing was kept though the edit holds text: a character other than a hex digit came in, so
    // the edit is emptied, which fires textChanged again with both texts empty.
    if (kept.empty() && !ui_->PassEdit1->text().isEmpty()) ui_->PassEdit1->clear();
    ui_->PassBt->setEnabled(PasswordEntry::OkOffered(kept));
}

void TKRVPassword::PassEdit1KeyPress() { close(); }

void TKRVPassword::PassBtClick(bool Cancel) {
    if (Cancel) ui_->PassEdit1->clear();
    close();
}

void TKRVPassword::reject() { PassBtClick(true); }

void TKRVPassword::closeEvent(QCloseEvent* Event) {
    // Not the dialog's own close, which would cancel by way of reject().
    Event->accept();
    if (!dismissing_) FormClose();
}

void TKRVPassword::FormClose() {
    const PanelChanges shown = entry_.Close(ui_->PassEdit1->text().toStdString());
    // Sent or not, the key is not kept in the edit.
    ui_->PassEdit1->clear();
    panel_.Apply(shown);
}
