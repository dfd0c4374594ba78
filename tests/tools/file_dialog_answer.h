#pragma once
// Answers the next file dialog that a test runs into: the file Path is
// chosen and the dialog accepted.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

class FileDialogAnswer {
public:
    explicit FileDialogAnswer(QString Path) : path_(std::move(Path)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            dialog->selectFile(path_);
            QMetaObject::invokeMethod(dialog, "accept");
            ++Answered;
        });
        timer_.start(5);
    }
    int Answered = 0;

private:
    QString path_;
    QTimer timer_;
};
