#pragma once
// A drop-down list as the user handles it: an item picked (the list
// opened, the item highlighted in it, and Enter), and the mouse wheel.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

inline void Pick(QComboBox& List, int Item) {
    List.showPopup();
    QAbstractItemView* view = List.view();
    view->setCurrentIndex(view->model()->index(Item, List.modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}

// Notches of the wheel over the middle of Widget; up when positive.
inline void Wheel(QWidget& Widget, int Notches) {
    const QPointF at(Widget.width() / 2.0, Widget.height() / 2.0);
    QWheelEvent wheel(at, Widget.mapToGlobal(at), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Widget, &wheel);
}
