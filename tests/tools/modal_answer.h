#pragma once
// Answers the modal dialogs of one kind that a test runs into.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>
#include <utility>

template <class Dialog>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog&)> Answer) : answer_(std::move(Answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            answer_(*dialog);
            ++Answered;
        });
        timer_.start(5);
    }
    int Answered = 0;

private:
    std::function<void(Dialog&)> answer_;
    QTimer timer_;
};

// The file Path is chosen and the dialog accepted.
class FileDialogAnswer : public ModalAnswer<QFileDialog> {
public:
    explicit FileDialogAnswer(QString Path)
        : ModalAnswer([Path = std::move(Path)](QFileDialog& D) {
              D.selectFile(Path);
              QMetaObject::invokeMethod(&D, "accept");
          }) {}
};
