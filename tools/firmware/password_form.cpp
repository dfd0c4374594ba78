/*
 * A modal key prompt whose validator lets the box hold at most four digits. Enter or OK turns them
 * into FileKey, clears the box and accepts the dialog, so the caller reads FileKey after exec
 * returns.
 */
#include "tools/firmware/password_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "app/scaling.h"
#include "ui_password_form.h"

namespace {
constexpr int DesignWidth = 272;
}  // namespace

TPASSWORD::TPASSWORD(QWidget* Parent) : QDialog(Parent), ui_(std::make_unique<Ui::PasswordForm>()) {
    ui_->setupUi(this);
    // A title and no buttons on it, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    ui_->PASSEDIT->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), ui_->PASSEDIT));
    // Enter reaches OK through the key box alone, not also as the dialog's default.
    ui_->ConfirmBt->setAutoDefault(false);
    connect(ui_->PASSEDIT, &QLineEdit::returnPressed, this, &TPASSWORD::PASSEDITKeyPress);
    connect(ui_->ConfirmBt, &QPushButton::clicked, this, &TPASSWORD::ConfirmBtClick);
}

TPASSWORD::~TPASSWORD() = default;

void TPASSWORD::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) FormShow();
}

void TPASSWORD::FormShow() {
    ScaleBy(*this, width(), DesignWidth);
    ui_->PASSEDIT->setFocus();
}

void TPASSWORD::PASSEDITKeyPress() { ui_->ConfirmBt->click(); }

void TPASSWORD::ConfirmBtClick() {
    QString digits;
    // Digits are filtered once more, so an empty box gives key 0 and "0042" gives 42.
    for (const QChar c : ui_->PASSEDIT->text())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    FileKey = digits.isEmpty() ? 0 : digits.toInt();
    // Clearing the box keeps the typed key out of it if the dialog is shown again.
    ui_->PASSEDIT->clear();
    accept();
}
