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

void ShowMessageLater(QWidget* Parent, const QString& Text) {
    QPointer<QWidget> parent(Parent);
    QTimer::singleShot(0, qApp, [parent, Text] { ShowMessage(parent, Text); });
}
