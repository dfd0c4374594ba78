#include "tools/file_dialog.h"

QString RunFileDialog(QFileDialog& Dialog, QWidget& Window, const QStringList& Filters) {
    // Over the tool's window, not behind it with the main window.
    QWidget* owner = Dialog.parentWidget();
    const Qt::WindowFlags flags = Dialog.windowFlags();
    Dialog.setParent(&Window, flags);
    Dialog.setNameFilters(Filters);
    const bool chosen = Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty();
    Dialog.setParent(owner, flags);
    return chosen ? Dialog.selectedFiles().front() : QString();
}
