/*
 * Treats a group box's direct radio-button children as one choice, looking the buttons up again on
 * every call so that an index is a button's place in the current list.
 */
#include "app/radio_group.h"

#include <QGroupBox>
#include <QRadioButton>

QList<QRadioButton*> RadioButtons(const QGroupBox& Group) {
    return Group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

int RadioIndex(const QGroupBox& Group) {
    const QList<QRadioButton*> buttons = RadioButtons(Group);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return static_cast<int>(i);
    }
    return -1;
}

void SetRadioIndex(QGroupBox& Group, int Index) {
    const QList<QRadioButton*> buttons = RadioButtons(Group);
    if (Index >= 0 && Index < buttons.size()) buttons[Index]->setChecked(true);
}

void ClearRadio(QGroupBox& Group) {
    for (QRadioButton* button : RadioButtons(Group)) {
        if (!button->isChecked()) continue;
        // An exclusive button cannot be unchecked while it stays exclusive.
        button->setAutoExclusive(false);
        button->setChecked(false);
        // Exclusivity is restored at once, so the group again lets only one button be checked.
        button->setAutoExclusive(true);
    }
}
