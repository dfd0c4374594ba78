#pragma once
// The main window's shared file dialogs, run over a tool's window.
#include <QFileDialog>
#include <QString>
#include <QStringList>

// Runs Dialog modally over Window with Filters; the path chosen, or an
// empty text when the user cancelled.
QString RunFileDialog(QFileDialog& Dialog, QWidget& Window, const QStringList& Filters);
