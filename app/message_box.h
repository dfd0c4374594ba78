#pragma once
// The plain message box: the text, the program's title and an OK button.
class QString;
class QWidget;

// Shows the box modally and returns when it is closed.
void ShowMessage(QWidget* Parent, const QString& Text);
// The same under a caption of its own.
void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption);

// The same box once the current handler has returned: for messages from
// inside a port's handler, which must not run a nested event loop.
void ShowMessageLater(QWidget* Parent, const QString& Text);
