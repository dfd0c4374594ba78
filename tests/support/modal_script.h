#pragma once
// Answers the modal windows that a test runs into as a user would, one step
// per window in the order they come; a window past the last step is
// rejected. What each window was is noted.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;

    struct Seen {
        QString Title;
        QString Text;  // a message box's text
    };

    explicit ModalScript(std::vector<Step> Steps) : steps_(std::move(Steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start(5);
    }

    // A message box's button.
    static Step Press(QMessageBox::StandardButton Button) {
        return [Button](QDialog& D) {
            auto& box = static_cast<QMessageBox&>(D);
            box.button(Button)->click();
        };
    }
    // A file dialog (not the native one): the filter chosen, then the name
    // typed, then accepted.
    static Step Choose(QString Path, QString Filter = {}) {
        return [Path = std::move(Path), Filter = std::move(Filter)](QDialog& D) {
            auto& dialog = static_cast<QFileDialog&>(D);
            if (!Filter.isEmpty()) dialog.selectNameFilter(Filter);
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(Path);
            D.accept();  // QFileDialog::accept, as its OK button would
        };
    }

    std::vector<Seen> Windows;
    bool Done() const { return next_ >= steps_.size(); }

private:
    void Check() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == last_) return;
        last_ = dialog;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        Windows.push_back({dialog->windowTitle(), box ? box->text() : QString()});
        if (next_ < steps_.size()) steps_[next_++](*dialog);
        // A step that did not close its window fails the test, not hangs it.
        if (dialog && dialog->isVisible()) dialog->reject();
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    QPointer<QDialog> last_;
    QTimer timer_;
};
