// The monitor window's parameter writes: its lists, numeric edits, bit
// panels, restore and clear buttons, debug counters and key lists handed to
// the widget-free writes, and the password dialog shown for a key.
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <string>
#include <utility>

#include "app/radio_group.h"
#include "monitor/monitor_constants.h"
#include "monitor/monitor_form_buffer.h"
#include "monitor/monitor_form_writes.h"
#include "monitor/write_map.h"

namespace {
// A control without a Tag property reads as 0, since an invalid QVariant converts to 0.
int TagOf(const QObject& Control) { return Control.property("Tag").toInt(); }

std::string NameOf(const QObject& Control) { return Control.objectName().toStdString(); }
}  // namespace

void TPMonitor::ConnectWrites() {
    writes_ = std::make_unique<WriteParts>(*this, state_, *panel_);
    Hooks.ShowPasswordDialog = [this] { writes_->Password.Ask(); };
    // Each selection change closes every watched list and counts up Selections, the number that
    // typed values are checked against.
    Hooks.SelectionChanged = [this] {
        // What was begun on the page of the controller left goes nowhere.
        writes_->Lists.CloseAll();
        ++writes_->Selections;
    };
    PanelControls& panel = *panel_;
    for (std::string_view name : WriteListNames()) {
        PanelLists::Handlers on;
        // PIDitemX alone goes through PIDSetCloseUp, which finds its list again by name; every
        // other write list passes itself.
        if (name == "PIDitemX")
            on.Chosen = [this](QComboBox&) { PIDSetCloseUp(); };
        else
            on.Chosen = [this](QComboBox& List) { CtrlSetCloseUp(List); };
        writes_->Lists.Watch(*panel.Find<QComboBox>(name), std::move(on));
    }
    for (std::string_view name : WriteEditNames()) {
        QLineEdit* edit = panel.Find<QLineEdit>(name);
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { RangeHiKeyPress(*edit); });
        // Typing records the current selection count for that edit, and RangeHiKeyPress compares
        // it when Enter is pressed.
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit] { writes_->TypedFor.insert(edit, writes_->Selections); });
    }
    const QList<QRadioButton*> levels = RadioButtons(*panel.Find<QGroupBox>("SLevel"));
    for (int level = 0; level < levels.size(); ++level)
        connect(levels[level], &QAbstractButton::clicked, this, [this, level] { SLevelClick(level); });
    // A bit panel becomes clickable by entering its handler in Clicks and filtering its events;
    // WritesEvent runs the handler on mouse release.
    const auto clickable = [this](QWidget* Panel, void (TPMonitor::*Handler)(QWidget&)) {
        writes_->Clicks.insert(Panel, [this, Panel, Handler] { (this->*Handler)(*Panel); });
        Panel->installEventFilter(this);
    };
    // Three alarms by four bits give twelve panels, such as "ALMX2HoldPL". Each is told apart in
    // its handler by its Tag.
    for (int alarm = 1; alarm <= 3; ++alarm)
        for (const char* bit : {"SbyPL", "InvPL", "HoldPL", "PeakPL"})
            clickable(panel.Find<QWidget>("ALMX" + std::to_string(alarm) + bit), &TPMonitor::ALMX1SbyPLClick);
    for (int bit = 8; bit <= 12; ++bit)
        clickable(panel.Find<QWidget>("Exec" + std::to_string(bit) + "PL"), &TPMonitor::Exec8PLClick);
    for (const char* name : {"Out1InvPL", "Out2InvPL"}) clickable(panel.Find<QWidget>(name), &TPMonitor::Out1InvPLClick);
    for (const char* name : {"ClearBt1", "ClearBt2"}) {
        QPushButton* button = panel.Find<QPushButton>(name);
        connect(button, &QPushButton::clicked, this, [this, button] { ClearBt1Click(*button); });
    }
    for (int slot = 0; slot < SlotCount; ++slot) {
        QPushButton* button = SlotControl<QPushButton>("ClrBt%1", slot);
        // The counter clear acts on press, not on a full click.
        connect(button, &QPushButton::pressed, this, [this, button] { ClrBt0MouseDown(*button); });
    }
    for (const char* name : {"Pass1", "Pass2", "Pass3"}) {
        PanelLists::Handlers on;
        on.DroppedDown = [this](QComboBox&) { Pass3DropDown(); };
        on.ClosedUp = [this](QComboBox& List) { Pass1CloseUp(List); };
        writes_->Lists.Watch(*panel.Find<QComboBox>(name), std::move(on));
    }
}

bool TPMonitor::WritesEvent(QObject* Watched, QEvent* Event) {
    // Children still report while the window is taken down.
    if (!writes_ || Event->type() != QEvent::MouseButtonRelease) return false;
    const auto click = writes_->Clicks.constFind(Watched);
    if (click == writes_->Clicks.cend()) return false;
    (*click)();
    return true;
}

void TPMonitor::CtrlSetCloseUp(QComboBox& Sender) {
    panel_->Apply(writes_->Writes.CtrlSetCloseUp(NameOf(Sender), Sender.currentIndex()));
}

void TPMonitor::PIDSetCloseUp() { CtrlSetCloseUp(*panel_->Find<QComboBox>("PIDitemX")); }

void TPMonitor::RangeHiKeyPress(QLineEdit& Sender) {
    // A value typed while another controller was selected is not for this one.
    const auto typed = writes_->TypedFor.constFind(&Sender);
    // Example: a value typed while Selections was 3, after which the selection changed to 4, finds
    // 3 ≠ 4 on Enter. The user is told, the shown text is restored and nothing is written. An edit
    // with no entry counts as typed for this controller.
    const bool forOther = typed != writes_->TypedFor.cend() && *typed != writes_->Selections;
    // The entry is dropped on every Enter, so the next check counts only from new typing.
    writes_->TypedFor.remove(&Sender);
    if (forOther) TellUser(MsgTypedForOtherDevice);
    // A write the writes refuse also restores the shown text.
    if (forOther || !writes_->Writes.RangeHiKeyPress(NameOf(Sender), Sender.text().toStdString(), Sender.isModified()))
        RestoreShownText(Sender);
}

void TPMonitor::ALMX1SbyPLClick(QWidget& Sender) { panel_->Apply(writes_->Writes.ALMX1SbyPLClick(TagOf(Sender))); }

void TPMonitor::Exec8PLClick(QWidget& Sender) { panel_->Apply(writes_->Writes.Exec8PLClick(TagOf(Sender))); }

void TPMonitor::Out1InvPLClick(QWidget& Sender) { panel_->Apply(writes_->Writes.Out1InvPLClick(TagOf(Sender))); }

void TPMonitor::ClearBt1Click(QPushButton& Sender) {
    // True for ClearBt1, false for ClearBt2.
    writes_->Writes.ClearBt1Click(Sender.objectName() == QLatin1String("ClearBt1"), buffer_->Dialogs);
}

void TPMonitor::ClrBt0MouseDown(QPushButton& Sender) { writes_->Writes.ClrBt0MouseDown(TagOf(Sender)); }

void TPMonitor::SLevelClick(int Level) { writes_->Writes.SLevelClick(Level); }

void TPMonitor::Pass3DropDown() { writes_->Writes.Pass3DropDown(); }

void TPMonitor::Pass1CloseUp(QComboBox& Sender) {
    // Whether the dialog is already open is passed in, and the dialog is asked for only when the
    // write returns true.
    if (writes_->Writes.Pass1CloseUp(TagOf(Sender), Sender.currentIndex(), writes_->Password.isVisible()))
        writes_->Password.Ask();
}
