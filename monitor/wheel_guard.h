#pragma once
// Boxes that a mouse wheel turns only once the user has clicked or tabbed
// into them: a notch over one the user is not in leaves it as it is and
// goes on to what lies under it, as a scroll would.
#include <QHash>
#include <QObject>
#include <QSet>

class QEvent;
class QWidget;

class WheelGuard : public QObject {
public:
    explicit WheelGuard(QObject* Parent) : QObject(Parent) {}
    // The box takes the focus from a click or Tab, never from the wheel.
    void Guard(QWidget& Box);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Each guarded box and the parts of it a click lands on, by the box.
    QHash<QObject*, QObject*> boxOf_;
    // The boxes the user is in: clicked or tabbed into, and not left for
    // another control since. The focus a window gives by itself when it
    // opens is not the user's.
    QSet<QObject*> entered_;
};
