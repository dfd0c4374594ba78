#pragma once
// The main window's shared file dialogs, run over a tool's window, and the
// box that says a file could not be used.
#include <QFileDialog>
#include <QString>
#include <QStringList>

// Runs Dialog modally over Window with Filters; the path chosen, or an
// empty text when the user cancelled.
QString RunFileDialog(QFileDialog& Dialog, QWidget& Window, const QStringList& Filters);

// A filter text "Name (*.ext)|*.EXT" as the dialog takes it, both cases listed.
QString DialogFilter(const char* Filter);

// The file box over Window: Text under Caption, buttons OK and Cancel.
void ShowFileError(QWidget& Window, const char* Text, const char* Caption);
