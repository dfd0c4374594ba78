#include "app/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowMessage(QWidget* Parent, const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text, QMessageBox::Ok, Parent);
    box.exec();
}
