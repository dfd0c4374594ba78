#pragma once
// Answers the modal windows that a test runs into: while it lives, each
// modal window that appears is noted and closed.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <vector>

class ModalWatch {
public:
    struct Seen {
        QString ClassName;
        QString Title;
        QString Text;  // a message box's text
        Qt::WindowFlags Flags;
    };

    // LeaveFileDialogs: file dialogs are left for another helper to answer.
    explicit ModalWatch(bool LeaveFileDialogs = false) : leaveFileDialogs_(LeaveFileDialogs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(5);
    }

    std::vector<Seen> Windows;

private:
    void Check() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (leaveFileDialogs_ && qobject_cast<QFileDialog*>(dialog)) return;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        Windows.push_back({QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                           box ? box->text() : QString(), dialog->windowFlags()});
        dialog->done(QDialog::Rejected);
    }

    bool leaveFileDialogs_;
    QTimer timer_;
};
