/*
 * Applies PanelChanges to the real widgets and menu actions, found by objectName, and answers
 * PanelReader's reads from them. The constructor indexes the named controls once; RememberPlaces
 * and SetScale then give the design positions and the scale that ShiftLeft and FontSize measure
 * from. Colours arrive as 0x00BBGGRR and become QColors here. Edits remember the text the program
 * last showed, which TypedLengthLimit and RestoreShownText depend on.
 */
#include "monitor/panel_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QValidator>
#include <QWidget>

#include <algorithm>

#include "app/radio_group.h"
#include "monitor/monitor_constants.h"

namespace {
// The red byte is the lowest: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor FromBgr(uint32_t Colour) {
    return QColor(static_cast<int>(Colour & 0xFF), static_cast<int>(Colour >> 8 & 0xFF),
                  static_cast<int>(Colour >> 16 & 0xFF));
}

// ColourButtonFace is not decoded as BGR; it takes the application palette's button colour
// instead.
QColor ColourOf(uint32_t Colour) {
    return Colour == ColourButtonFace ? QApplication::palette().color(QPalette::Button) : FromBgr(Colour);
}

// Only the one role is changed on a copy of the widget's palette; its other colours stay as they
// were.
void SetPaletteColour(QWidget* W, QPalette::ColorRole Role, uint32_t Colour) {
    QPalette palette = W->palette();
    palette.setColor(Role, ColourOf(Colour));
    W->setPalette(palette);
}

// A radio group is a group box with radio buttons.
QGroupBox* RadioGroup(QObject* O) {
    // A group box with no radio buttons is not taken as a radio group, so Index and ItemIndex
    // treat it like any other control.
    auto* box = qobject_cast<QGroupBox*>(O);
    return box && !RadioButtons(*box).isEmpty() ? box : nullptr;
}

// Where an edit keeps the text the program last showed in it.
constexpr char ShownTextProperty[] = "ShownText";

// A null edit, or one the program never showed text in, gives an empty string.
QString ShownText(const QObject* Edit) { return Edit ? Edit->property(ShownTextProperty).toString() : QString(); }

// An edit's limit on what the user types: the text shown by the program is
// taken as it is, and so is Enter on it; a text the user makes may be at
// most Longest characters (0: any length).
class TypedLengthLimit : public QValidator {
public:
    using QValidator::QValidator;
    void SetLongest(int Characters) { longest_ = Characters; }
    State validate(QString& Input, int&) const override {
        // For example, with a limit of 4 and "12345" shown, "12345" is accepted but a typed
        // "123456" or "1234x" is not.
        return longest_ <= 0 || Input.size() <= longest_ || Input == ShownText(parent()) ? Acceptable : Invalid;
    }

private:
    int longest_ = 0;
};

TypedLengthLimit* LimitOf(QLineEdit& Edit) {
    // The limit is created with the edit as its parent, so a later TypedLength finds and reuses it
    // instead of adding another validator.
    return Edit.findChild<TypedLengthLimit*>(QString(), Qt::FindDirectChildrenOnly);
}
}  // namespace

// Puts back what the program last showed, throwing away the user's typing; with nothing shown, the
// edit is emptied.
void RestoreShownText(QLineEdit& Edit) { Edit.setText(ShownText(&Edit)); }

void SetBackground(QWidget* W, uint32_t Colour) {
    if (!W) return;
    SetPaletteColour(W, QPalette::Window, Colour);
    // Without auto-fill, a widget does not paint its Window role, so the new background would not
    // be seen.
    W->setAutoFillBackground(true);
}

PanelControls::PanelControls(QWidget& Root) {
    // Unnamed widgets are skipped. Actions are taken from the whole window, not just Root, so menu
    // items outside the panel can be reached by name too.
    for (QWidget* w : Root.findChildren<QWidget*>())
        if (!w->objectName().isEmpty()) controls_.insert(w->objectName(), w);
    for (QAction* a : Root.window()->findChildren<QAction*>())
        if (!a->objectName().isEmpty()) controls_.insert(a->objectName(), a);
}

void PanelControls::SetScale(int M, int D) {
    // A zero or negative factor is ignored and the previous scale kept, which keeps d_ nonzero for
    // the divisions in FontSize and ShiftLeft.
    if (M <= 0 || D <= 0) return;
    m_ = M;
    d_ = D;
}

// Positions are taken as they stand when this is called. A control with no remembered place
// ignores ShiftLeft, so this must run before any shift.
void PanelControls::RememberPlaces() {
    places_.clear();
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        if (auto* w = qobject_cast<QWidget*>(it.value().data())) places_.insert(it.key(), w->pos());
}

QObject* PanelControls::Object(std::string_view Name) const {
    // An unknown name gives null, which ApplyOne skips and every read treats as no such control.
    return controls_.value(QString::fromUtf8(Name.data(), static_cast<qsizetype>(Name.size()))).data();
}

void PanelControls::Apply(const PanelChanges& Changes) {
    for (const PanelChange& change : Changes.List()) ApplyOne(change);
}

// A change to an unknown name is dropped silently, and a control of a kind an action does not fit
// ignores that action.
void PanelControls::ApplyOne(const PanelChange& C) {
    QObject* object = Object(C.Name);
    if (!object) return;
    const QString text = QString::fromStdString(C.Text);
    auto* widget = qobject_cast<QWidget*>(object);
    auto* action = qobject_cast<QAction*>(object);
    auto* combo = qobject_cast<QComboBox*>(object);
    const auto colour = static_cast<uint32_t>(C.Value);
    switch (C.Action) {
    case PanelAction::Text:
        if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
            // The text is stored before it is set, so TypedLengthLimit accepts it and
            // RestoreShownText can bring it back.
            edit->setProperty(ShownTextProperty, text);
            edit->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setText(text);
        else if (combo)
            combo->setCurrentIndex(combo->findText(text));
        else if (auto* box = qobject_cast<QGroupBox*>(object))
            box->setTitle(text);
        else if (action)
            action->setText(text);
        break;
    case PanelAction::Index:
        if (combo) {
            // A value beyond the list leaves it without a choice.
            combo->setCurrentIndex(C.Value >= 0 && C.Value < combo->count() ? C.Value : -1);
        } else if (QGroupBox* group = RadioGroup(object)) {
            // An index outside the group's buttons clears every button, matching the combo's case
            // of no choice.
            if (C.Value >= 0 && C.Value < RadioButtons(*group).size())
                SetRadioIndex(*group, C.Value);
            else
                ClearRadio(*group);
        }
        break;
    case PanelAction::Visible:
        if (widget) widget->setVisible(C.Value != 0);
        if (action) action->setVisible(C.Value != 0);
        break;
    case PanelAction::Enabled:
        if (widget) widget->setEnabled(C.Value != 0);
        if (action) action->setEnabled(C.Value != 0);
        break;
    case PanelAction::Checked:
        if (action) action->setChecked(C.Value != 0);
        break;
    case PanelAction::Colour: SetBackground(widget, colour); break;
    case PanelAction::TextColour:
        if (widget) SetPaletteColour(widget, QPalette::WindowText, colour);
        break;
    case PanelAction::BarColour:
        if (widget) SetPaletteColour(widget, QPalette::Highlight, colour);
        break;
    case PanelAction::Level:
        if (auto* bar = qobject_cast<QProgressBar*>(object))
            bar->setValue(std::clamp(C.Value, bar->minimum(), bar->maximum()));
        break;
    case PanelAction::FontSize:
        if (widget) {
            QFont font = widget->font();
            // Scaled as a double: 9 points at scale 3/2 gives 13.5.
            font.setPointSizeF(static_cast<double>(C.Value) * m_ / d_);
            widget->setFont(font);
        }
        break;
    case PanelAction::Align:
        if (auto* label = qobject_cast<QLabel*>(object))
            label->setAlignment(static_cast<PanelAlign>(C.Value) == PanelAlign::Centre
                                    ? Qt::AlignCenter
                                    : Qt::AlignRight | Qt::AlignVCenter);
        break;
    case PanelAction::Front:
        if (widget) widget->raise();
        break;
    case PanelAction::TypedLength:
        if (auto* edit = qobject_cast<QLineEdit*>(object)) {
            TypedLengthLimit* limit = LimitOf(*edit);
            if (!limit) {
                limit = new TypedLengthLimit(edit);
                edit->setValidator(limit);
            }
            limit->SetLongest(C.Value);
        }
        break;
    case PanelAction::RemoveItem:
        if (combo && C.Value >= 0 && C.Value < combo->count()) combo->removeItem(C.Value);
        break;
    case PanelAction::AppendItem:
        if (combo) combo->addItem(text);
        break;
    case PanelAction::ShiftLeft:
        if (widget && places_.contains(object->objectName())) {
            const QPoint place = places_.value(object->objectName());
            // Measured from the remembered place, so repeated shifts do not add up. With an
            // integer result: place x 100, Value 10 at scale 3/2 gives 115. The widget's current y
            // is kept.
            widget->move(place.x() + C.Value * m_ / d_, widget->y());
        }
        break;
    }
}

int PanelControls::ItemIndex(std::string_view Name) const {
    QObject* object = Object(Name);
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentIndex();
    // Neither a combo nor a radio group gives -1.
    if (QGroupBox* group = RadioGroup(object)) return RadioIndex(*group);
    return -1;
}

int PanelControls::ItemCount(std::string_view Name) const {
    auto* combo = qobject_cast<QComboBox*>(Object(Name));
    // A name that is not a combo gives 0, not -1.
    return combo ? combo->count() : 0;
}

std::string PanelControls::Text(std::string_view Name) const {
    // An edit gives what it holds now, including the user's typing; other kinds of control give an
    // empty string.
    QObject* object = Object(Name);
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(object)) return label->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentText().toStdString();
    return {};
}

bool PanelControls::Visible(std::string_view Name) const {
    auto* widget = qobject_cast<QWidget*>(Object(Name));
    // isHidden checks only the widget's own flag, so a control set shown inside a hidden parent
    // still counts as visible.
    return widget && !widget->isHidden();
}
