#pragma once
// The plain message box: the text, the program's title and an OK button.
class QString;
class QWidget;

// Shows the box modally and returns when it is closed.
void ShowMessage(QWidget* Parent, const QString& Text);
// The same under a caption of its own.
void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption);
