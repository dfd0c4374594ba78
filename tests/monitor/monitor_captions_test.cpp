// The monitor window's captions and list items show whole, as laid out for
// a screen of 1024x768 and of 1920x1080: the texts of its design and the
// ones the program puts there later, in their longest forms.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/scaling.h"
#include "monitor/monitor_form.h"

namespace {
// Texts the program shows, each where the longest of its kind goes.
const std::vector<std::pair<const char*, const char*>> LaterTexts = {
    {"PidSVLb", "PID SV(auto)"},  {"ATXLb", "Self tuning"},       {"HeatCoolLb", "Heat/Cool"},
    {"ComWLb", "Com.Write"},      {"HeatCoolXLb", "Heat/Cool"},    {"ComWXLb", "Com.Write"},
    {"FWVersion", "F/W Version 12.1A"}, {"DegLb0", "EU"},         {"CT1Dev0", "CT1= 123.4 A"},
    {"CT2Dev0", "CT2= 123.4 A"},  {"RemoteDev0", "Rm= 20.000mA"}, {"RunBt0", "Connect"},
    {"RunBt0", "Cancel"},
};

// What of the text does not fit, or empty.
std::string Cut(const QWidget& W) {
    const QFontMetrics metrics(W.font());
    auto fits = [&](const QString& Text, int Room) {
        return metrics.horizontalAdvance(Text) <= Room ? std::string() : Text.toStdString();
    };
    if (auto* label = qobject_cast<const QLabel*>(&W)) {
        if (label->text().isEmpty() || label->wordWrap()) return {};
        return fits(label->text(), label->contentsRect().width() - 2 * std::max(label->margin(), 0));
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&W)) {
        if (button->text().isEmpty()) return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool push = qobject_cast<const QPushButton*>(button);
        const QRect contents = button->style()->subElementRect(
            push ? QStyle::SE_PushButtonContents : QStyle::SE_RadioButtonContents, &option, button);
        return fits(button->text(), contents.width());
    }
    if (auto* box = qobject_cast<const QGroupBox*>(&W)) return box->title().isEmpty() ? "" : fits(box->title(), box->width() - 8);
    if (auto* list = qobject_cast<const QComboBox*>(&W)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The style draws the item a pixel inside the field on each side.
        const int room =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width() - 2;
        for (int i = 0; i < list->count(); ++i)
            if (std::string cut = fits(list->itemText(i), room); !cut.empty()) return cut;
    }
    return {};
}

// Every control of the window whose text does not show whole.
std::vector<std::string> CutTexts(const QWidget& Window) {
    std::vector<std::string> cut;
    for (const QWidget* w : Window.findChildren<const QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (std::string text = Cut(*w); !text.empty()) cut.push_back(w->objectName().toStdString() + ": " + text);
    }
    return cut;
}
}  // namespace

TEST(MonitorCaptions, ShowWholeOnEveryScreenSize) {
    LinkState link;
    LinkArbiter arbiter;
    for (QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        MonitorState state;
        TPMonitor form(state, link, arbiter);
        // As laid out for the screen: the room it leaves the window's panel
        // beside its frame, title and menu.
        QWidget& panel = *form.centralWidget();
        const QSize room = screen - QSize(16, 48 + form.menuBar()->sizeHint().height());
        const auto [m, d] = FitRatio(room, DesignLayout(panel).Extent());
        ScaleBy(panel, m, d);
        const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        EXPECT_EQ(CutTexts(form), std::vector<std::string>{}) << size;
        for (const auto& [name, text] : LaterTexts) {
            PanelChanges later;
            later.Text(name, text);
            form.Controls().Apply(later);
            const std::string cut = Cut(*form.findChild<QWidget*>(QString::fromLatin1(name)));
            EXPECT_EQ(cut, "") << size << ": " << name;
        }
    }
}
