#pragma once
// Answers the modal windows that a test runs into: while it lives, each
// modal window that appears is noted and handed to the next step of the
// script it was given; one that finds no step left is closed (rejected).
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ModalWatch {
public:
    using Step = std::function<void(QDialog&)>;
    struct Seen {
        QString ClassName;
        QString Title;
        QString Text;  // a message box's text
        Qt::WindowFlags Flags;
        QMessageBox::StandardButtons Buttons;  // a message box's buttons
    };

    explicit ModalWatch(std::vector<Step> Steps = {}) : ModalWatch(false, std::move(Steps)) {}
    // LeaveFileDialogs: file dialogs are left for another helper to answer.
    explicit ModalWatch(bool LeaveFileDialogs, std::vector<Step> Steps = {})
        : steps_(Steps.begin(), Steps.end()), leaveFileDialogs_(LeaveFileDialogs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(5);
    }

    // A file dialog takes the file: its folder, then its name, with nothing
    // left selected from an earlier use (the name is not put in while its
    // edit has the focus).
    static Step Choose(const std::filesystem::path& File) {
        return [File](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            if (!dialog) return d.reject();
            dialog->setDirectory(QString::fromStdString(File.parent_path().string()));
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clearFocus();
            dialog->selectFile(QString::fromStdString(File.filename().string()));
            // The file dialog's own accept, through the public base.
            d.accept();
        };
    }
    // A message box is answered with the button.
    static Step Press(QMessageBox::StandardButton Button) {
        return [Button](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            if (!box) return d.reject();
            box->button(Button)->click();
        };
    }
    static Step Cancel() {
        return [](QDialog& d) { d.done(QDialog::Rejected); };
    }

    std::vector<Seen> Windows;

    // A message box with this text has come.
    bool Saw(const std::string& Text) const {
        for (const Seen& w : Windows)
            if (w.Text.toStdString() == Text) return true;
        return false;
    }

private:
    void Check() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (leaveFileDialogs_ && qobject_cast<QFileDialog*>(dialog)) return;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        Windows.push_back({QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                           box ? box->text() : QString(), dialog->windowFlags(),
                           box ? box->standardButtons() : QMessageBox::StandardButtons()});
        const Step step = steps_.empty() ? Cancel() : steps_.front();
        if (!steps_.empty()) steps_.pop_front();
        step(*dialog);
    }

    std::deque<Step> steps_;
    bool leaveFileDialogs_;
    QTimer timer_;
};
