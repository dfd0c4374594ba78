#pragma once
// Edits that take only upper case: letters typed or pasted into them turn
// upper case as they come in. An entry rule may refuse a text in place, as
// it is typed, before it reaches the edit.
#include <QString>

class QLineEdit;

// Whether the edit may take this text (upper case already); empty: any.
using EntryRule = bool (*)(const QString& Text);

void ForceUpperCase(QLineEdit& Edit);
// For an edit made upper case by ForceUpperCase: from now on it takes only
// what Rule accepts. What it holds already stays.
void SetEntryRule(QLineEdit& Edit, EntryRule Rule);
