// The monitor window: its controls, and how the engine's results reach them.
#include "monitor/monitor_form.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"

namespace {
QStringList Names(const QList<QAction*>& Actions) {
    QStringList names;
    for (const QAction* a : Actions)
        names << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
}

class MonitorWindow : public testing::Test {
protected:
    template <class T>
    T* Control(const char* Name) {
        T* control = form.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(control, nullptr) << Name;
        return control;
    }

    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form{state, link, arbiter};
};
}  // namespace

TEST_F(MonitorWindow, HasThePortTimerMenusAndDebugPanel) {
    EXPECT_EQ(form.windowTitle(), "MONITOR");
    EXPECT_FALSE(form.ComPort1.Open());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    const auto* bar = Control<QMenuBar>("MainMenu1");
    EXPECT_EQ(Names(bar->actions()).mid(0, 3), QStringList({"FILE1", "PARAMETER1", "VIEW1"}));
    EXPECT_EQ(Names(Control<QMenu>("FILE1")->actions()), QStringList({"OPEN1", "SAVE1", "SAVEAS1"}));
    EXPECT_EQ(Names(Control<QMenu>("PARAMETER1")->actions()),
              QStringList({"UPLOAD1", "DOWNLOAD1", "WRITEALL", "|", "RampSoakprogram1", "MenuLevelHide"}));
    EXPECT_EQ(Names(Control<QMenu>("VIEW1")->actions()), QStringList({"SETTING1", "RECORD1"}));
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } items[] = {
        {"UPLOAD1", "UPLOAD", false},
        {"DOWNLOAD1", "WRITE TO SELECTED DEVICE", false},
        {"WRITEALL", "WRITE TO ALL CONNECTED DEVICE", false},
        {"SAVE1", "SAVE", false},
        {"SAVEAS1", "SAVE AS", false},
        {"SETTING1", "SETTING", true},
        {"RECORD1", "PV RECORD", true},
        {"Close2", "Close", true},
    };
    for (const auto& item : items) {
        const auto* action = Control<QAction>(item.name);
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
    }
    EXPECT_EQ(Control<QAction>("WRITEALL")->toolTip(), "Broadcast function");
    for (const char* menu : {"FILE1", "PARAMETER1", "VIEW1"}) EXPECT_FALSE(Control<QMenu>(menu)->isEnabled());
    // The debug panel and ErrMessage stay hidden until the debug code is typed.
    EXPECT_TRUE(Control<QWidget>("DebugPL")->isHidden());
    EXPECT_TRUE(Control<QWidget>("ErrMessage")->isHidden());
    for (const char* label : {"ExecCnt0", "ExecCnt3", "ErrCnt0", "ErrCnt3"}) EXPECT_EQ(Control<QLabel>(label)->text(), "0");
    EXPECT_EQ(Control<QProgressBar>("ProgressBar")->maximum(), 1000);
}

TEST_F(MonitorWindow, ShowsWhatTheEngineTellsIt) {
    MonitorView& view = form;
    view.ShowErrMessage("Received checksum error !!!");
    view.SetErrMessageColour(ColourRed);
    view.ShowExecCount(2, 17);
    view.ShowErrorCount(1, 3);
    view.EnableMenu(MonitorMenu::FILE1, true);
    view.EnableMenu(MonitorMenu::SAVEAS1, true);
    view.CheckMenu(MonitorMenu::SETTING1, true);
    view.ShowProgress(true);
    view.SetProgress(250);
    EXPECT_EQ(Control<QLabel>("ErrMessage")->text(), "Received checksum error !!!");
    EXPECT_EQ(Control<QLabel>("ErrMessage")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Control<QLabel>("ExecCnt2")->text(), "17");
    EXPECT_EQ(Control<QLabel>("ErrCnt1")->text(), "3");
    EXPECT_TRUE(Control<QMenu>("FILE1")->isEnabled());
    EXPECT_TRUE(Control<QMenu>("FILE1")->menuAction()->isEnabled());
    EXPECT_TRUE(Control<QAction>("SAVEAS1")->isEnabled());
    EXPECT_TRUE(Control<QAction>("SETTING1")->isChecked());
    EXPECT_FALSE(Control<QWidget>("ProgressBar")->isHidden());
    EXPECT_FALSE(Control<QWidget>("ProgressLb")->isHidden());
    EXPECT_EQ(Control<QProgressBar>("ProgressBar")->value(), 250);
    view.EnableTrendTimer(true);
    EXPECT_TRUE(form.Timer1->isActive());

    // Shown afresh, the window starts from nothing.
    form.show();
    EXPECT_EQ(Control<QLabel>("ExecCnt2")->text(), "0");
    EXPECT_EQ(Control<QLabel>("ErrCnt1")->text(), "0");
    EXPECT_FALSE(Control<QAction>("SAVEAS1")->isEnabled());
    EXPECT_EQ(state.SelectedSlot, NoSlot);
}

TEST_F(MonitorWindow, AMessageWaitsUntilTheHandlerHasReturned) {
    ModalWatch watch;
    form.TellUser("Upload text", "Upload Done");
    // Nothing modal runs inside the caller.
    EXPECT_TRUE(watch.Windows.empty());
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text, "Upload text");
    EXPECT_EQ(watch.Windows[0].Title, "Upload Done");
}

TEST_F(MonitorWindow, CloseClosesTheWindowWhenNoRequestIsOut) {
    form.show();
    ASSERT_TRUE(form.isVisible());
    state.RequestOutstanding = true;
    Control<QAction>("Close2")->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(state.CloseDeferred);
    state.RequestOutstanding = false;
    state.CloseDeferred = false;
    Control<QAction>("Close2")->trigger();
    EXPECT_FALSE(form.isVisible());
}
