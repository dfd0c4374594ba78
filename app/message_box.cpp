#include "app/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

void ShowMessage(QWidget* Parent, const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text, QMessageBox::Ok, Parent);
    box.exec();
}

void ShowMessageLater(QWidget* Parent, const QString& Text) {
    QPointer<QWidget> parent(Parent);
    QTimer::singleShot(0, qApp, [parent, Text] { ShowMessage(parent, Text); });
}
