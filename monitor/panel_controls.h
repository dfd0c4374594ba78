#pragma once
// The monitor window's controls found by their objectName: applies what
// the decoders and layout routines ask (PanelChanges) and answers what they
// read (PanelReader). The one place where names become widgets.
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <string_view>

#include "monitor/panel_changes.h"

class QLineEdit;
class QObject;
class QWidget;

class PanelControls : public PanelReader {
public:
    // Every named widget below Root and every named action of its window.
    // M / D: the scale of the layout, for font sizes and moves.
    explicit PanelControls(QWidget& Root);
    void SetScale(int M, int D);
    // The controls' places as laid out, from which moves are measured.
    void RememberPlaces();

    void Apply(const PanelChanges& Changes);

    // A named control of that type; null when there is none.
    template <class T>
    T* Find(std::string_view Name) const {
        return qobject_cast<T*>(Object(Name));
    }

    int ItemIndex(std::string_view Name) const override;
    int ItemCount(std::string_view Name) const override;
    std::string Text(std::string_view Name) const override;
    bool Visible(std::string_view Name) const override;

private:
    QObject* Object(std::string_view Name) const;
    void ApplyOne(const PanelChange& Change);

    QHash<QString, QPointer<QObject>> controls_;
    QHash<QString, QPoint> places_;
    int m_ = 1, d_ = 1;
};

// The edit shows again the text the program last showed in it (empty when
// the program showed none).
void RestoreShownText(QLineEdit& Edit);

// A colour of the panel's changes (0x00BBGGRR, or the button face) on a
// control's background.
void SetBackground(QWidget* W, uint32_t Colour);
