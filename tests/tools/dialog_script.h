#pragma once
// Answers the modal windows that a test runs into, in order: each one that
// appears is noted and handed to the next step of the script; one that
// finds no step left is rejected.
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
#include <vector>

class DialogScript {
public:
    using Step = std::function<void(QDialog&)>;
    struct Seen {
        QString Title;
        QString Text;  // a message box's text
        QMessageBox::StandardButtons Buttons;
        bool FileDialog;
    };

    explicit DialogScript(std::vector<Step> Steps = {}) : steps_(Steps.begin(), Steps.end()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(5);
    }

    // A file dialog takes the file; a message box is answered with the button.
    static Step Choose(const std::filesystem::path& File) {
        return [File](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            if (!dialog) return d.reject();
            // To the folder, then the name, with nothing left selected from
            // an earlier use (the name is not put in while its edit has the
            // focus).
            dialog->setDirectory(QString::fromStdString(File.parent_path().string()));
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clearFocus();
            dialog->selectFile(QString::fromStdString(File.filename().string()));
            // The file dialog's own accept, through the public base.
            d.accept();
        };
    }
    static Step Press(QMessageBox::StandardButton Button) {
        return [Button](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            if (!box) return d.reject();
            box->button(Button)->click();
        };
    }
    static Step Cancel() {
        return [](QDialog& d) { d.reject(); };
    }

    std::vector<Seen> Windows;

private:
    void Check() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        Windows.push_back({dialog->windowTitle(), box ? box->text() : QString(),
                           box ? box->standardButtons() : QMessageBox::StandardButtons(),
                           qobject_cast<QFileDialog*>(dialog) != nullptr});
        if (steps_.empty()) return dialog->reject();
        const Step step = steps_.front();
        steps_.pop_front();
        step(*dialog);
    }

    std::deque<Step> steps_;
    QTimer timer_;
};
