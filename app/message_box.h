#pragma once
// The plain message box: the text, the program's title and an OK button.
class QString;
class QWidget;

// Shows the box modally and returns when it is closed.
void ShowMessage(QWidget* Parent, const QString& Text);
// The same under a caption of its own.
void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption);
// A question under its caption, with OK and Cancel: true when OK is chosen.
bool AskOkCancel(QWidget* Parent, const QString& Text, const QString& Caption);
