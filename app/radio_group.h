#pragma once
// A group box of radio buttons used as one choice: the index of the checked
// button among the box's own radio buttons, in the order the layout file
// creates them.
#include <QList>

class QGroupBox;
class QRadioButton;

QList<QRadioButton*> RadioButtons(const QGroupBox& Group);
// -1 when no button is checked.
int RadioIndex(const QGroupBox& Group);
// An index with no button leaves the choice as it is.
void SetRadioIndex(QGroupBox& Group, int Index);
// Leaves no button of the group checked.
void ClearRadio(QGroupBox& Group);
