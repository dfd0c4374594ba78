/*
 * Runs the shared file dialog over a tool's window, turns filter texts into the dialog's form and
 * shows the file error box.
 */
#include "tools/file_dialog.h"

#include <QMessageBox>

QString RunFileDialog(QFileDialog& Dialog, QWidget& Window, const QStringList& Filters) {
    // Over the tool's window, not behind it with the main window.
    QWidget* owner = Dialog.parentWidget();
    const Qt::WindowFlags flags = Dialog.windowFlags();
    // The flags are passed again because setParent resets them; without them the dialog would
    // become a child widget.
    Dialog.setParent(&Window, flags);
    Dialog.setNameFilters(Filters);
    const bool chosen = Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty();
    // The first owner is put back, so the dialog's next use starts as before.
    Dialog.setParent(owner, flags);
    return chosen ? Dialog.selectedFiles().front() : QString();
}

QString DialogFilter(const char* Filter) {
    const QString text = QString::fromUtf8(Filter);
    const QString name = text.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('('), 0, 0).trimmed();
    const QString pattern = text.section(QLatin1Char('|'), 1, 1);
    // "Package (*.pac)|*.PAC" gives "Package (*.pac *.PAC)".
    return QStringLiteral("%1 (%2 %3)").arg(name, pattern.toLower(), pattern.toUpper());
}

void ShowFileError(QWidget& Window, const char* Text, const char* Caption) {
    QMessageBox::critical(&Window, QString::fromUtf8(Caption), QString::fromUtf8(Text),
                          QMessageBox::Ok | QMessageBox::Cancel);
}
