/*
 * Shows the program's modal boxes over the window DialogOwner picks: the active window if it stays
 * on top, else the first shown top-level one that does, else Parent. Every call except
 * ShowMessageLater goes through Run, which builds the box on that owner, copies its stay-on-top
 * flag so the box cannot sit behind it, runs it and deletes it.
 */
#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {
// A window on the screen that a user works in, not a menu or a tip.
bool WorkWindow(const QWidget* Window) {
    // A null, hidden or minimized window is never picked, nor one whose type is not a plain window
    // or dialog, such as a popup or tooltip.
    return Window && Window->isVisible() && !Window->isMinimized() &&
           (Window->windowType() == Qt::Window || Window->windowType() == Qt::Dialog);
}

// Runs the box over its owner and gives the button pressed. The box goes
// with its owner, should the owner go first.
QMessageBox::StandardButton Run(QWidget* Parent, QMessageBox::Icon Icon, const QString& Caption, const QString& Text,
                                QMessageBox::StandardButtons Buttons) {
    QWidget* owner = DialogOwner(Parent);
    // The QPointer turns null if deleting the owner during exec takes the box with it; deleting
    // its null data afterwards does nothing, so the box is freed once.
    QPointer<QMessageBox> box = new QMessageBox(Icon, Caption, Text, Buttons, owner);
    if (owner && StaysOnTop(*owner)) box->setWindowFlag(Qt::WindowStaysOnTopHint);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    delete box.data();
    return pressed;
}
}  // namespace

bool StaysOnTop(const QWidget& Window) { return Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

QWidget* DialogOwner(QWidget* Parent) {
    QWidget* active = QApplication::activeWindow();
    // The active window goes first; only when it does not qualify is the first qualifying one in
    // topLevelWidgets order taken.
    if (WorkWindow(active) && StaysOnTop(*active)) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (WorkWindow(w) && StaysOnTop(*w)) return w;
    return Parent;
}

void ShowMessage(QWidget* Parent, const QString& Text) {
    ShowMessage(Parent, Text, QCoreApplication::applicationName());
}

void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption) {
    Run(Parent, QMessageBox::NoIcon, Caption, Text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* Parent, const QString& Text, const QString& Caption) {
    return Run(Parent, QMessageBox::Question, Caption, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool AskOkCancel(QWidget* Parent, const QString& Text) {
    return AskOkCancel(Parent, Text, QCoreApplication::applicationName());
}

bool AskOkCancel(QWidget* Parent, const QString& Text, const QString& Caption) {
    return Run(Parent, QMessageBox::Question, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void ShowMessageLater(QWidget* Parent, const QString& Text) {
    QPointer<QWidget> parent(Parent);
    // qApp is the context, so the call still fires if Parent was deleted meanwhile; the QPointer
    // then yields null and the box has no owner unless a stay-on-top window is shown.
    QTimer::singleShot(0, qApp, [parent, Text] { ShowMessage(parent, Text); });
}

void ShowFileError(QWidget* Parent, const QString& Text, const QString& Caption) {
    Run(Parent, QMessageBox::Critical, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel);
}
