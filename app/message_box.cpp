#include "app/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

void ShowMessage(QWidget* Parent, const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Text, QMessageBox::Ok, Parent);
    box.exec();
}
