#include "app/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

void ShowMessage(QWidget* Parent, const QString& Text) {
    ShowMessage(Parent, Text, QCoreApplication::applicationName());
}

void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption) {
    QMessageBox box(QMessageBox::NoIcon, Caption, Text, QMessageBox::Ok, Parent);
    box.exec();
}

bool AskYesNo(QWidget* Parent, const QString& Text, const QString& Caption) {
    QMessageBox box(QMessageBox::Question, Caption, Text, QMessageBox::Yes | QMessageBox::No, Parent);
    return box.exec() == QMessageBox::Yes;
}

bool AskOkCancel(QWidget* Parent, const QString& Text) {
    return AskOkCancel(Parent, Text, QCoreApplication::applicationName());
}

bool AskOkCancel(QWidget* Parent, const QString& Text, const QString& Caption) {
    QMessageBox box(QMessageBox::Question, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    return box.exec() == QMessageBox::Ok;
}

void ShowMessageLater(QWidget* Parent, const QString& Text) {
    QPointer<QWidget> parent(Parent);
    QTimer::singleShot(0, qApp, [parent, Text] { ShowMessage(parent, Text); });
}

void ShowFileError(QWidget* Parent, const QString& Text, const QString& Caption) {
    QMessageBox box(QMessageBox::Critical, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    box.exec();
}
