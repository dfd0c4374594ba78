// The monitor window: its controls, and how the engine's results reach them.
#include "monitor/monitor_form.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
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

    QColor Background(const char* Name) { return Control<QWidget>(Name)->palette().color(QPalette::Window); }

    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form{state, link, arbiter};
};

// Sky blue, green and yellow as the window shows them.
const QColor SkyBlue(0xA6, 0xCA, 0xF0), Green(0, 255, 0), Yellow(255, 255, 0), Grey(0x80, 0x80, 0x80);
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

TEST_F(MonitorWindow, HasFourDeviceSlotsAndTheDeviceMenu) {
    EXPECT_EQ(Control<QMenu>("Device2")->title(), "DEVICE");
    EXPECT_EQ(Names(Control<QMenu>("Device2")->actions()), QStringList({"Device01", "Device11", "Device21", "Device31"}));
    for (int slot = 0; slot < 4; ++slot) {
        const QByteArray n = QByteArray::number(slot);
        const auto* item = Control<QAction>("Device" + n + "1");
        EXPECT_EQ(item->text(), "DEVICE " + QString::number(slot + 1));
        EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+F%1").arg(slot + 1)));
        EXPECT_EQ(Control<QPushButton>("RunBt" + n)->text(), "Connect");
        const auto* address = Control<QSpinBox>("ComAddr" + n);
        EXPECT_EQ(address->minimum(), 1);
        EXPECT_EQ(address->maximum(), 247);
        EXPECT_EQ(Control<QLabel>("Adr" + n + "Lb")->text(), "DEVICE " + QString::number(slot + 1));
        Control<QWidget>("RunLED" + n);
        Control<QWidget>("SelPanel" + n);
    }
}

// Connected by its button against simulated controllers at stations 1 and 2.
TEST_F(MonitorWindow, ASlotConnectsByItsButtonOrMenuAndIsSelectedByItsAddressPanel) {
    SimBus bus;
    LineFormat format;
    bus.AddStation(MakeController(1, format, ControllerModel::B));
    bus.AddStation(MakeController(2, format, ControllerModel::G));
    bus.Start();
    setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
    link.Settings.ProtocolCode = 0x124;  // COM1, 9600 7E1 ASCII
    DecodeProtocolCode(link.Settings);
    ModalWatch watch;
    form.show();

    Control<QPushButton>("RunBt0")->click();
    EXPECT_EQ(arbiter.PortOwner(), OwnerMonitor);
    EXPECT_EQ(Control<QPushButton>("RunBt0")->text(), "Cancel");
    EXPECT_EQ(Control<QAction>("Device01")->text(), "DEVICE 1 (ACTIVE)");
    EXPECT_EQ(Background("Adr0Lb"), SkyBlue);
    EXPECT_EQ(Background("SelPanel0"), Yellow);
    EXPECT_TRUE(Control<QMenu>("FILE1")->isEnabled());
    EXPECT_TRUE(form.Timer1->isActive());
    Control<QAction>("Device11")->trigger();
    EXPECT_EQ(state.RunningCount, 2);
    ASSERT_TRUE(PumpUntil([&] { return state.ModelLetter[1] == 'G' && state.PollStage > 2; }));
    EXPECT_EQ(Control<QLabel>("ExecCnt1")->text(), QString::number(state.ExecCount[1]));
    EXPECT_EQ(Background("RunLED1"), Green);

    QTest::mouseClick(Control<QLabel>("Adr1Lb"), Qt::LeftButton);
    EXPECT_EQ(state.SelectedSlot, 1);
    EXPECT_EQ(Background("SelPanel1"), Yellow);
    EXPECT_NE(Background("SelPanel0"), Yellow);

    // The address of a running slot changes: it is identified again there.
    Control<QSpinBox>("ComAddr0")->setValue(3);
    EXPECT_EQ(state.SlotAddress[0], 3);
    EXPECT_TRUE(state.SlotNeedsIdent[0]);

    Control<QPushButton>("RunBt0")->click();
    EXPECT_EQ(Control<QPushButton>("RunBt0")->text(), "Connect");
    EXPECT_EQ(Control<QAction>("Device01")->text(), "DEVICE 1");
    EXPECT_EQ(Background("RunLED0"), Grey);
    form.close();
    EXPECT_TRUE(PumpUntil([&] { return arbiter.PortOwner() == OwnerFree && form.ComPort1.PortState() == psClosed; }));
    EXPECT_FALSE(form.Timer1->isActive());
    // Shown again, every slot starts disconnected.
    form.show();
    EXPECT_EQ(Control<QPushButton>("RunBt1")->text(), "Connect");
    EXPECT_EQ(Background("RunLED1"), Grey);
    EXPECT_NE(Background("SelPanel1"), Yellow);
    EXPECT_EQ(state.RunningCount, 0);
    EXPECT_TRUE(watch.Windows.empty());
    unsetenv("TCCOMM_PORTS");
}
