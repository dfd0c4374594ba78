#pragma once
// Drop-down lists that write to a controller, as the user means them: a list
// changes only by an item picked from its open list (a click, or Enter),
// which is its close-up with a choice. A wheel notch, an arrow key or a
// typed letter on the closed list changes nothing, so nothing is written
// by them.
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QEvent;

class PanelLists : public QObject {
public:
    struct Handlers {
        // An item was picked from the open list.
        std::function<void(QComboBox&)> Chosen;
        // The list opened, and closed again (after Chosen when an item was
        // picked).
        std::function<void(QComboBox&)> DroppedDown;
        std::function<void(QComboBox&)> ClosedUp;
    };

    explicit PanelLists(QObject* Parent) : QObject(Parent) {}
    void Watch(QComboBox& List, Handlers On);
    // Every open list closes with nothing picked.
    void CloseAll();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct List {
        QPointer<QComboBox> Box;
        Handlers On;
        // Its drop-down is shown, or has just gone with the item picked.
        bool Open = false;
    };
    // A key or wheel that the closed list would take as a choice.
    static bool Unchosen(const QEvent& Event);

    std::vector<std::unique_ptr<List>> lists_;
    // By the list's drop-down window.
    QHash<QObject*, List*> popups_;
    QHash<QObject*, List*> boxes_;
};
