#pragma once
// A drop-down list's item picked as the user picks it: the list opened,
// the item highlighted in it, and Enter.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

inline void Pick(QComboBox& List, int Item) {
    List.showPopup();
    QAbstractItemView* view = List.view();
    view->setCurrentIndex(view->model()->index(Item, List.modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}
