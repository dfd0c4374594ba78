#pragma once
// The plain message box: the text, the program's title and an OK button;
// and the two questions the windows ask. Every box stands over the
// DialogOwner of its Parent, and on top itself when its owner is.
class QString;
class QWidget;

// The window a modal box or dialog for Parent stands over: a window that
// stays on top of the others (an editor) when one is shown, the one the user
// works in first; else Parent. A dialog under a window that stays on top
// would block it unseen.
QWidget* DialogOwner(QWidget* Parent);
bool StaysOnTop(const QWidget& Window);

// Shows the box modally and returns when it is closed.
void ShowMessage(QWidget* Parent, const QString& Text);
// The same under a caption of its own.
void ShowMessage(QWidget* Parent, const QString& Text, const QString& Caption);

// A question with the buttons Yes and No; true for Yes.
bool AskYesNo(QWidget* Parent, const QString& Text, const QString& Caption);
// A confirmation with the buttons OK and Cancel, under the program's title;
// true for OK.
bool AskOkCancel(QWidget* Parent, const QString& Text);
// The same under a caption of its own.
bool AskOkCancel(QWidget* Parent, const QString& Text, const QString& Caption);
// The same box once the current handler has returned: for messages from
// inside a port's handler, which must not run a nested event loop.
void ShowMessageLater(QWidget* Parent, const QString& Text);

// A file that could not be used: Text under Caption, with a critical icon
// and the buttons OK and Cancel.
void ShowFileError(QWidget* Parent, const QString& Text, const QString& Caption);
