#include "monitor/panel_lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

#include <utility>

void PanelLists::Watch(QComboBox& Box, Handlers On) {
    List& list = *lists_.emplace_back(std::make_unique<List>(List{&Box, std::move(On)}));
    // The drop-down shows and hides with its own window.
    QWidget* popup = Box.view()->window();
    boxes_.insert(&Box, &list);
    popups_.insert(popup, &list);
    Box.installEventFilter(this);
    popup->installEventFilter(this);
    // Qt says so for an item picked, and also for a wheel notch or a key on
    // the closed list: only the first is a choice.
    connect(&Box, &QComboBox::activated, this, [&list] {
        if (list.Open && list.Box && list.On.Chosen) list.On.Chosen(*list.Box);
    });
}

void PanelLists::CloseAll() {
    for (const auto& list : lists_)
        if (list->Open && list->Box) list->Box->hidePopup();
}

bool PanelLists::Unchosen(const QEvent& Event) {
    // A letter from an input method picks the item it begins, as a key does.
    if (Event.type() == QEvent::Wheel || Event.type() == QEvent::InputMethod) return true;
    if (Event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(Event);
    switch (key.key()) {
    case Qt::Key_Down:
        // Alt+Down opens the list.
        return !(key.modifiers() & Qt::AltModifier);
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    case Qt::Key_Space: return false;  // opens the list
    default:
        // A letter picks the item it begins.
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

bool PanelLists::eventFilter(QObject* Watched, QEvent* Event) {
    if (boxes_.contains(Watched)) return Unchosen(*Event);
    List* list = popups_.value(Watched);
    if (!list) return false;
    if (Event->type() == QEvent::Show) {
        list->Open = true;
        if (list->Box && list->On.DroppedDown) list->On.DroppedDown(*list->Box);
    } else if (Event->type() == QEvent::Hide) {
        // The list takes the item picked once its drop-down has gone.
        QMetaObject::invokeMethod(
            this,
            [list] {
                list->Open = false;
                if (list->Box && list->On.ClosedUp) list->On.ClosedUp(*list->Box);
            },
            Qt::QueuedConnection);
    }
    return false;
}
