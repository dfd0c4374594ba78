/*
 * An event filter for guarded boxes and their parts, with each part mapped to its box. A press, or
 * focus from a click or Tab, marks the box entered, and losing focus to another control unmarks
 * it. A wheel event sent to a box not entered is stopped before the box gets it.
 */
#include "monitor/wheel_guard.h"

#include <QFocusEvent>
#include <QWidget>

void WheelGuard::Guard(QWidget& Box) {
    Box.setFocusPolicy(Qt::StrongFocus);
    boxOf_.insert(&Box, &Box);
    Box.installEventFilter(this);
    // Only the parts present when Guard runs are mapped.
    for (QWidget* part : Box.findChildren<QWidget*>()) {
        boxOf_.insert(part, &Box);
        part->installEventFilter(this);
    }
}

bool WheelGuard::eventFilter(QObject* Watched, QEvent* Event) {
    QObject* box = boxOf_.value(Watched);
    if (!box) return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress: entered_.insert(box); break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            entered_.insert(box);
        break;
    }
    case QEvent::FocusOut: {
        // A popup or another window takes the focus only for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        // Only the box's own focus-out counts, so moving between its parts keeps it entered.
        if (Watched == box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            entered_.remove(box);
        break;
    }
    case QEvent::Wheel:
        // Wheel events sent to a part pass through; only those sent to the box itself are held
        // back.
        if (Watched != box || entered_.contains(box)) break;
        Event->ignore();
        return true;
    default: break;
    }
    return false;
}
