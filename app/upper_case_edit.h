#pragma once
// Edits that take only upper case: letters typed or pasted into them turn
// upper case as they come in.
class QLineEdit;

void ForceUpperCase(QLineEdit& Edit);
