// The monitor window: its controls, and how the engine's results reach them.
#include "monitor/monitor_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"

namespace {
// Lists a menu's entries by object name. A separator becomes "|", and an entry that opens a
// submenu gives that submenu's own name, so a menu bar lists the names of its menus.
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

    // Reads a control's background from the palette's Window role, the role on which lamps and
    // panels are compared.
    QColor Background(const char* Name) { return Control<QWidget>(Name)->palette().color(QPalette::Window); }

    // Simulated controllers of these models at stations 1, 2, ... on COM1,
    // 9600 7E1 ASCII.
    void Serve(SimBus& Bus, std::initializer_list<ControllerModel> Models) {
        // Stations are numbered from 1 in the order the models are given, and each uses the
        // default line format.
        uint8_t station = 1;
        for (ControllerModel model : Models) Bus.AddStation(MakeController(station++, LineFormat{}, model));
        Bus.Start();
        // Sends port 1 to this bus; the destructor removes the variable again.
        setenv("TCCOMM_PORTS", ("1=" + Bus.SlavePath()).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;
        DecodeProtocolCode(link.Settings);
    }
    // The destructor still runs when an ASSERT ends a test early, so the port mapping never
    // outlives its test.
    ~MonitorWindow() override { unsetenv("TCCOMM_PORTS"); }

    // The port's events reach the window on the user-interface thread, as in the program.
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    // The form comes last, so the members it is built on already exist when it is constructed.
    TPMonitor form{state, link, arbiter};
};

// Sky blue, green and yellow as the window shows them.
const QColor SkyBlue(0xA6, 0xCA, 0xF0), Green(0, 255, 0), Yellow(255, 255, 0), Grey(0x80, 0x80, 0x80);
}  // namespace

// Checks the window as it is built, before any connection: closed port, stopped one-second timer,
// menu order and captions, starting enabled states, and the hidden debug panel.
TEST_F(MonitorWindow, HasThePortTimerMenusAndDebugPanel) {
    EXPECT_EQ(form.windowTitle(), "MONITOR");
    EXPECT_FALSE(form.ComPort1.Open());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    const auto* bar = Control<QMenuBar>("MainMenu1");
    // Only the first three entries of the bar are compared, because further menus such as Device2
    // follow them.
    EXPECT_EQ(Names(bar->actions()).mid(0, 3), QStringList({"FILE1", "PARAMETER1", "VIEW1"}));
    EXPECT_EQ(Names(Control<QMenu>("FILE1")->actions()), QStringList({"OPEN1", "SAVE1", "SAVEAS1"}));
    EXPECT_EQ(Names(Control<QMenu>("PARAMETER1")->actions()),
              QStringList({"UPLOAD1", "DOWNLOAD1", "WRITEALL", "|", "RampSoakprogram1", "MenuLevelHide"}));
    EXPECT_EQ(Names(Control<QMenu>("VIEW1")->actions()), QStringList({"SETTING1", "RECORD1"}));
    // Each entry gives an item's object name, its caption, and whether it starts enabled.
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
    // The three top menus start disabled, even though some of their items are themselves enabled.
    for (const char* menu : {"FILE1", "PARAMETER1", "VIEW1"}) EXPECT_FALSE(Control<QMenu>(menu)->isEnabled());
    // The debug panel and ErrMessage stay hidden until the debug code is typed.
    EXPECT_TRUE(Control<QWidget>("DebugPL")->isHidden());
    EXPECT_TRUE(Control<QWidget>("ErrMessage")->isHidden());
    // Only the first and last of each row of four counters are checked.
    for (const char* label : {"ExecCnt0", "ExecCnt3", "ErrCnt0", "ErrCnt3"}) EXPECT_EQ(Control<QLabel>(label)->text(), "0");
    // With a maximum of 1000, SetProgress takes values from 0 to 1000; the 250 below shows a
    // quarter.
    EXPECT_EQ(Control<QProgressBar>("ProgressBar")->maximum(), 1000);
}

TEST_F(MonitorWindow, ShowsWhatTheEngineTellsIt) {
    // Drives the window through its MonitorView interface, as the engine would, and then reads the
    // results off the controls.
    MonitorView& view = form;
    view.ShowErrMessage("Received checksum error !!!");
    view.SetErrMessageColour(ColourRed);
    view.ShowExecCount(2, 17);
    view.ShowErrorCount(1, 3);
    // Enabling FILE1 enables both the QMenu and the action that opens it on the bar; both are
    // checked below.
    view.EnableMenu(MonitorMenu::FILE1, true);
    view.EnableMenu(MonitorMenu::SAVEAS1, true);
    view.CheckMenu(MonitorMenu::SETTING1, true);
    view.ShowProgress(true);
    view.SetProgress(250);
    EXPECT_EQ(Control<QLabel>("ErrMessage")->text(), "Received checksum error !!!");
    // ColourRed arrives as pure red in the label's text colour, not in its background.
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
    // Starting the trend timer starts Timer1.
    view.EnableTrendTimer(true);
    EXPECT_TRUE(form.Timer1->isActive());

    // Shown afresh, the window starts from nothing.
    form.show();
    EXPECT_EQ(Control<QLabel>("ExecCnt2")->text(), "0");
    EXPECT_EQ(Control<QLabel>("ErrCnt1")->text(), "0");
    EXPECT_FALSE(Control<QAction>("SAVEAS1")->isEnabled());
    // NoSlot means no slot is selected after showing the window.
    EXPECT_EQ(state.SelectedSlot, NoSlot);
}

TEST_F(MonitorWindow, AMessageWaitsUntilTheHandlerHasReturned) {
    // ModalWatch records the title and text of each message box that opens.
    ModalWatch watch;
    form.TellUser("Upload text", "Upload Done");
    // Nothing modal runs inside the caller.
    EXPECT_TRUE(watch.Windows.empty());
    // Pumping the event loop lets the queued box open.
    ASSERT_TRUE(PumpUntil([&] { return !watch.Windows.empty(); }));
    EXPECT_EQ(watch.Windows[0].Text, "Upload text");
    EXPECT_EQ(watch.Windows[0].Title, "Upload Done");
}

TEST_F(MonitorWindow, CloseClosesTheWindowWhenNoRequestIsOut) {
    form.show();
    ASSERT_TRUE(form.isVisible());
    // Setting the flag by hand stands in for a request that is still on the line.
    state.RequestOutstanding = true;
    Control<QAction>("Close2")->trigger();
    EXPECT_TRUE(form.isVisible());
    // Close leaves the window open and marks the close as deferred instead.
    EXPECT_TRUE(state.CloseDeferred);
    state.RequestOutstanding = false;
    // Both flags are cleared by hand, so the second Close goes through at once.
    state.CloseDeferred = false;
    Control<QAction>("Close2")->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MonitorWindow, HasFourDeviceSlotsAndTheDeviceMenu) {
    EXPECT_EQ(Control<QMenu>("Device2")->title(), "DEVICE");
    EXPECT_EQ(Names(Control<QMenu>("Device2")->actions()), QStringList({"Device01", "Device11", "Device21", "Device31"}));
    for (int slot = 0; slot < 4; ++slot) {
        // The slot number as text builds names such as RunBt0, ComAddr0, Adr0Lb and Device01.
        const QByteArray n = QByteArray::number(slot);
        const auto* item = Control<QAction>("Device" + n + "1");
        EXPECT_EQ(item->text(), "DEVICE " + QString::number(slot + 1));
        // Slots 0 to 3 answer to Ctrl+F1 to Ctrl+F4.
        EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+F%1").arg(slot + 1)));
        EXPECT_EQ(Control<QPushButton>("RunBt" + n)->text(), "Connect");
        const auto* address = Control<QSpinBox>("ComAddr" + n);
        EXPECT_EQ(address->minimum(), 1);
        // Station addresses run from 1 to 247.
        EXPECT_EQ(address->maximum(), 247);
        EXPECT_EQ(Control<QLabel>("Adr" + n + "Lb")->text(), "DEVICE " + QString::number(slot + 1));
        // These two lookups are made only so that Control fails the test if the lamp or panel is
        // missing.
        Control<QWidget>("RunLED" + n);
        Control<QWidget>("SelPanel" + n);
    }
}

// Connected by its button against simulated controllers at stations 1 and 2.
TEST_F(MonitorWindow, ASlotConnectsByItsButtonOrMenuAndIsSelectedByItsAddressPanel) {
    SimBus bus;
    // Station 1 is a model B and station 2 is a model G, which slots 0 and 1 reach.
    Serve(bus, {ControllerModel::B, ControllerModel::G});
    ModalWatch watch;
    form.show();

    // One click takes the port for the monitor, starts the one-second timer, marks the slot active
    // in its menu item and label, and turns the button into Cancel.
    Control<QPushButton>("RunBt0")->click();
    EXPECT_EQ(arbiter.PortOwner(), OwnerMonitor);
    EXPECT_EQ(Control<QPushButton>("RunBt0")->text(), "Cancel");
    EXPECT_EQ(Control<QAction>("Device01")->text(), "DEVICE 1 (ACTIVE)");
    EXPECT_EQ(Background("Adr0Lb"), SkyBlue);
    EXPECT_EQ(Background("SelPanel0"), Yellow);
    EXPECT_TRUE(Control<QMenu>("FILE1")->isEnabled());
    EXPECT_TRUE(form.Timer1->isActive());
    // The DEVICE 2 menu item starts slot 1 in the same way, so two slots are now running.
    Control<QAction>("Device11")->trigger();
    EXPECT_EQ(state.RunningCount, 2);
    // Waits until slot 1 has identified its controller as a model G and its poll has passed stage
    // 2.
    ASSERT_TRUE(PumpUntil([&] { return state.ModelLetter[1] == 'G' && state.PollStage > 2; }));
    // The counter label matches the state's execution count at the moment the wait ends.
    EXPECT_EQ(Control<QLabel>("ExecCnt1")->text(), QString::number(state.ExecCount[1]));
    EXPECT_EQ(Background("RunLED1"), Green);

    // A click on the address label selects that slot: its panel turns yellow and slot 0's panel
    // does not stay yellow.
    QTest::mouseClick(Control<QLabel>("Adr1Lb"), Qt::LeftButton);
    EXPECT_EQ(state.SelectedSlot, 1);
    EXPECT_EQ(Background("SelPanel1"), Yellow);
    EXPECT_NE(Background("SelPanel0"), Yellow);

    // The address of a running slot changes: it is identified again there.
    Control<QSpinBox>("ComAddr0")->setValue(3);
    EXPECT_EQ(state.SlotAddress[0], 3);
    EXPECT_TRUE(state.SlotNeedsIdent[0]);

    // A second click, now on Cancel, stops slot 0, and its menu text, button and lamp go back.
    Control<QPushButton>("RunBt0")->click();
    EXPECT_EQ(Control<QPushButton>("RunBt0")->text(), "Connect");
    EXPECT_EQ(Control<QAction>("Device01")->text(), "DEVICE 1");
    EXPECT_EQ(Background("RunLED0"), Grey);
    form.close();
    // The port is released asynchronously, so the test pumps until the arbiter is free and the
    // port is closed.
    EXPECT_TRUE(PumpUntil([&] { return arbiter.PortOwner() == OwnerFree && form.ComPort1.PortState() == psClosed; }));
    EXPECT_FALSE(form.Timer1->isActive());
    // Shown again, every slot starts disconnected.
    form.show();
    EXPECT_EQ(Control<QPushButton>("RunBt1")->text(), "Connect");
    EXPECT_EQ(Background("RunLED1"), Grey);
    EXPECT_NE(Background("SelPanel1"), Yellow);
    EXPECT_EQ(state.RunningCount, 0);
    // No message box opened during the whole sequence.
    EXPECT_TRUE(watch.Windows.empty());
}

TEST_F(MonitorWindow, EveryControlLiesWithinItsPanel) {
    // The layout as drawn and as scaled for the screen: nothing sticks out
    // of the panel it stands on.
    form.show();
    for (const QWidget* w : form.centralWidget()->findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        // Skipped: children placed by a layout, top-level windows, and Qt's internal "qt_"
        // widgets.
        if (!parent || parent->layout() || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        // The rectangle is widened by one pixel to the right and bottom. For a parent 100 pixels
        // wide, a child whose right edge is at 99 or 100 still passes.
        const QRect inside = parent->rect().adjusted(0, 0, 1, 1);
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString() << " in "
                                                      << parent->objectName().toStdString();
    }
    // The front panel's right edge and the debug panel's bottom edge must both fit within the
    // central widget.
    EXPECT_GE(form.centralWidget()->width(), Control<QWidget>("FrontPL")->geometry().right());
    EXPECT_GE(form.centralWidget()->height(), Control<QWidget>("DebugPL")->geometry().bottom());
}

TEST_F(MonitorWindow, ChangesReachTheControlsByName) {
    // Builds one batch of changes and applies it at once. The batch mixes valid changes, an
    // out-of-range choice and an unknown name.
    PanelControls& controls = form.Controls();
    PanelChanges c;
    c.Text("PV2", "12.5");
    c.Text("FWVersion", "F/W Version 1.60");
    c.Index("HeatCoolX", 2);
    c.Index("Unit", 7);  // beyond the list: no choice
    c.Index("SLevel", 2);
    c.Text("ALM1Mode", "");
    c.Show("StatusPl1", true);
    c.Enable("UPLOAD1", true);
    c.Colour("RunLED3", ColourRed);
    c.Colour("Exec8PL", ColourPurple);
    c.Colour("Exec9PL", ColourButtonFace);
    c.TextColour("O1Lb0", ColourBlue);
    c.Level("OUT10", 1234);
    c.FontSize("PVDisp", 14);
    c.Align("PVDisp", PanelAlign::Centre);
    // A typing limit of 5 still lets the program show the six characters of 1228.8 in full.
    c.TypedLength("SV", 5);
    c.Text("SV", "1228.8");
    c.RemoveItem("HeatCoolX", 7);
    c.RemoveItem("HeatCoolX", 42);
    c.AppendItem("ProgDisp", "Extra");
    c.Front("OnOffBox");
    // An unknown name is ignored: the rest of the batch still takes effect, and ItemIndex gives -1
    // for it.
    c.Text("NoSuchControl", "x");
    controls.Apply(c);
    EXPECT_EQ(Control<QLineEdit>("PV2")->text(), "12.5");
    EXPECT_EQ(Control<QLabel>("FWVersion")->text(), "F/W Version 1.60");
    EXPECT_EQ(Control<QComboBox>("HeatCoolX")->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>("HeatCoolX")->count(), 7);
    // Index 7 lies beyond Unit's list, so the box is left with no choice, at -1.
    EXPECT_EQ(Control<QComboBox>("Unit")->currentIndex(), -1);
    EXPECT_EQ(controls.ItemIndex("SLevel"), 2);
    // An empty text on a list box clears its choice.
    EXPECT_EQ(Control<QComboBox>("ALM1Mode")->currentIndex(), -1);
    EXPECT_FALSE(Control<QWidget>("StatusPl1")->isHidden());
    EXPECT_TRUE(Control<QAction>("UPLOAD1")->isEnabled());
    EXPECT_EQ(Background("RunLED3"), QColor(255, 0, 0));
    EXPECT_EQ(Background("Exec8PL"), QColor(0x80, 0, 0x80));
    // ColourButtonFace becomes the application palette's Button colour.
    EXPECT_EQ(Background("Exec9PL"), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(Control<QWidget>("O1Lb0")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The level of 1234 given above shows as 1000.
    EXPECT_EQ(Control<QProgressBar>("OUT10")->value(), 1000);
    EXPECT_TRUE(Control<QLabel>("PVDisp")->alignment() & Qt::AlignHCenter);
    // What the program shows is whole and Enter takes it; what the user
    // types is limited.
    auto* sv = Control<QLineEdit>("SV");
    EXPECT_EQ(sv->text(), "1228.8");
    EXPECT_TRUE(sv->hasAcceptableInput());
    sv->end(false);
    // The text already exceeds the limit of five, so the typed 9 is refused.
    QTest::keyClicks(sv, "9");
    EXPECT_EQ(sv->text(), "1228.8");
    sv->selectAll();
    QTest::keyClicks(sv, "123456");
    // Typing over the selection keeps only the first five characters typed.
    EXPECT_EQ(sv->text(), "12345");
    EXPECT_EQ(Control<QComboBox>("ProgDisp")->itemText(3), "Extra");
    // Bringing OnOffBox to the front leaves PIDBox and ManuBox hidden.
    EXPECT_FALSE(Control<QWidget>("OnOffBox")->isHidden());
    EXPECT_TRUE(Control<QWidget>("PIDBox")->isHidden());
    EXPECT_TRUE(Control<QWidget>("ManuBox")->isHidden());
    EXPECT_EQ(controls.Text("PV2"), "12.5");
    EXPECT_EQ(controls.ItemCount("HeatCoolX"), 7);
    EXPECT_EQ(controls.ItemIndex("NoSuchControl"), -1);

    // A lamp moves from its designed place, however often.
    const int designed = Control<QWidget>("O1LED")->x();
    PanelChanges move;
    // A shift of -15 applied twice still leaves the lamp left of its designed place.
    move.ShiftLeft("O1LED", -15);
    controls.Apply(move);
    controls.Apply(move);
    EXPECT_LT(Control<QWidget>("O1LED")->x(), designed);
    // A shift of 0 brings the lamp back to exactly its designed x, so each shift is measured from
    // the designed place, not from where the lamp stands.
    move.ShiftLeft("O1LED", 0);
    controls.Apply(move);
    EXPECT_EQ(Control<QWidget>("O1LED")->x(), designed);
}

// A simulated model 'G' controller polled through the window.
TEST_F(MonitorWindow, AModelGControllerShowsItsLiveValuesAndTrend) {
    SimBus bus;
    Serve(bus, {ControllerModel::G});
    ModalWatch watch;
    form.show();
    Control<QPushButton>("RunBt0")->click();
    // Waits for the current reading, the status byte and the remote reading together, so that
    // every live value has arrived before the checks below.
    ASSERT_TRUE(PumpUntil([&] {
        return Control<QLabel>("CT1Dev0")->text() == "CT1= 5.2 A" && state.StatusByte[0] == 0x44 &&
               !Control<QLabel>("RemoteDev0")->text().isEmpty();
    }));
    EXPECT_EQ(Control<QLineEdit>("PV0")->text(), "25.3");
    EXPECT_EQ(Control<QLineEdit>("SV0")->text(), "30.0");
    EXPECT_EQ(Control<QLabel>("DegLb0")->text(), "C");
    EXPECT_EQ(Control<QLabel>("PVDisp")->text(), "25.3");
    EXPECT_EQ(Control<QLabel>("SVDisp")->text(), "30.0");
    EXPECT_EQ(Background("O1LED"), Green);
    EXPECT_EQ(Background("O2LED"), Grey);
    EXPECT_EQ(Background("DegC"), Yellow);
    EXPECT_EQ(Background("ALM1LED0"), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(Background("EV1LED0"), QColor(255, 0, 0));
    EXPECT_EQ(Control<QLabel>("RemoteDev0")->text(), "Rm= 12.000mA");
    EXPECT_FALSE(Control<QWidget>("ImeB1")->isHidden());
    EXPECT_TRUE(Control<QWidget>("ImeA1")->isHidden());
    EXPECT_FALSE(Control<QWidget>("O2LED")->isHidden());

    // The PV RECORD view: the trend in place of the parameter panel.
    Control<QAction>("RECORD1")->trigger();
    // RECORD1 shows the trend in place of the parameter panel, and the check mark moves from
    // SETTING1 to RECORD1.
    EXPECT_TRUE(state.Trend.TrendShown);
    EXPECT_FALSE(Control<QWidget>("DrawIme")->isHidden());
    EXPECT_TRUE(Control<QWidget>("ParaPL")->isHidden());
    EXPECT_TRUE(Control<QAction>("RECORD1")->isChecked());
    EXPECT_FALSE(Control<QAction>("SETTING1")->isChecked());
    // Three timer ticks are run directly rather than waiting on the one-second timer.
    for (int i = 0; i < 3; ++i) form.Timer1Timer();
    // The ring stores 253 for the 25.3 shown, which is the value in tenths.
    EXPECT_EQ(state.Trend.TrendRing[0][1], 253);
    EXPECT_EQ(state.Trend.TrendDrawnSlot, 0);
    const QPixmap drawn = Control<QLabel>("DrawIme")->pixmap();
    ASSERT_FALSE(drawn.isNull());
    // The drawn pixmap is exactly as wide as the trend geometry's canvas.
    EXPECT_EQ(drawn.width(), state.Trend.Geometry.TrendCanvasWidth);
    // SETTING1 brings the parameter panel back and hides the trend.
    Control<QAction>("SETTING1")->trigger();
    EXPECT_FALSE(state.Trend.TrendShown);
    EXPECT_TRUE(Control<QWidget>("DrawIme")->isHidden());
    EXPECT_FALSE(Control<QWidget>("ParaPL")->isHidden());

    form.close();
    EXPECT_TRUE(PumpUntil([&] { return arbiter.PortOwner() == OwnerFree && form.ComPort1.PortState() == psClosed; }));
    EXPECT_TRUE(watch.Windows.empty());
}

// Each model's page read through the window from a simulated controller,
// as soon as its slot starts.
TEST_F(MonitorWindow, EachModelsPageIsReadWhenItsSlotStarts) {
    // Each case names a model, its input-type list and that list's expected text, the edits and
    // labels with their texts, the list choices, and the controls that must be shown or hidden.
    const struct {
        ControllerModel model;
        const char* input;
        const char* inputText;
        std::vector<std::pair<const char*, const char*>> texts;  // edits and labels
        std::vector<std::pair<const char*, const char*>> lists;  // list choices
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {ControllerModel::A, "InputA", "K-Type2",
         {{"Pb", "47.6"}, {"Ti", "260"}, {"RangeHi", "400.0"}, {"UpLimit2", "10.0"}, {"FWVersion", "F/W Version 3.20"}},
         {{"Unit", "C"}, {"LockStatus", "Normal"}, {"RunStop", "Run"}, {"ALM1Mode", "Up-Down Limit"}},
         {"ImeA1", "AlmBox", "CtrlBox"},
         {"ImeB1", "PointerLb", "HCPeriod2", "SecurityPL"}},
        {ControllerModel::B, "InputB", "K-Type",
         {{"SV", "30.0"}, {"RangeLo", "- 20.0"}, {"UpLimit3", "15.0"}, {"Coeff", "1.00"}, {"Hyst1", "0.5"}},
         {{"HeatCool", "Heat"}, {"ComWrite", "Enable"}, {"Pointer", "1"}, {"SALMode", "Disable"}},
         {"ALM3Mode", "PIDBox", "ImeB1"},
         {"HCPeriod2", "AddFuncPL"}},
        {ControllerModel::C, "InputB", "K-Type",
         {{"HeatCoolLb", "Out1"}, {"ComWLb", "Out2"}, {"DeadBand1", "0.0"}, {"FWVersion", "F/W Version 1.10"}},
         {{"Out1Sel", "Heat"}, {"Out2Sel", "Cool"}, {"SLevel", ""}, {"Pointer", "1"}},
         {"SecurityPL", "Out1Sel", "HCPeriod2", "DeadBand1"},
         {"ALM1Mode", "HeatCool", "ComWrite"}},
        {ControllerModel::G, "InputG", "K-Type",
         {{"HCPeriod1", "20.0"}, {"PidSV", "30.0"}, {"PidSVLb", "PID SV0"}, {"DLSetX2", "5"}, {"PVGainX", "1.000"},
          {"Out1LimitH", "100.0"}, {"RTDOfs", "0.3"}, {"mVGain", "5"}},
         {{"CtrlPVSetX", "PID"}, {"CtrlSVSetX", "Const SV"}, {"HeatCoolX", "Heat/Cool"}, {"Evt1MX", "Run/Stop"},
          {"CT1MX", "30A"}, {"RemoteTypeX", "4~20mA"}, {"PIDitemX", "0"}},
         {"AlmXBox", "CtrlXBox", "AddFuncPL", "Evt1MX", "StatusPl0", "ALMX2PeakPL", "PeakHX2", "RTDOfs"},
         {"Evt2MX", "CT2MX", "PeakHX1", "SVSlope", "RemoteTop", "ALMX3Mode"}},
    };
    ModalWatch watch;
    // Each model gets a new bus and its own connection on slot 0. The case closes the window at
    // its end, so the next case starts from a closed port.
    for (const auto& k : cases) {
        SimBus bus;
        Serve(bus, {k.model});
        form.show();
        Control<QPushButton>("RunBt0")->click();
        const bool g = k.model == ControllerModel::G;
        // Model 'G' goes on to its extension pages: the last gives the PID set's value.
        ASSERT_TRUE(PumpUntil([&] {
            return !Control<QWidget>("ParaPL")->isHidden() && (!g || !Control<QLineEdit>("PidSV")->text().isEmpty());
        })) << k.input;
        const auto* input = Control<QComboBox>(k.input);
        EXPECT_FALSE(input->isHidden()) << k.input;
        EXPECT_EQ(input->currentText(), k.inputText) << k.input;
        // A named control may be an edit or a label, and its text is read from whichever it is.
        for (const auto& [name, text] : k.texts) {
            const QWidget* w = Control<QWidget>(name);
            const QString shown = qobject_cast<const QLineEdit*>(w) ? qobject_cast<const QLineEdit*>(w)->text()
                                                                     : qobject_cast<const QLabel*>(w)->text();
            EXPECT_EQ(shown.toStdString(), text) << k.input << ": " << name;
        }
        for (const auto& [name, text] : k.lists) {
            // SLevel is checked by its index of 0 through Controls rather than by its text, which
            // is empty.
            if (std::string(name) == "SLevel") {
                EXPECT_EQ(form.Controls().ItemIndex(name), 0) << name;
                continue;
            }
            EXPECT_EQ(Control<QComboBox>(name)->currentText().toStdString(), text) << k.input << ": " << name;
        }
        for (const char* name : k.shown) EXPECT_FALSE(Control<QWidget>(name)->isHidden()) << k.input << ": " << name;
        for (const char* name : k.hidden) EXPECT_TRUE(Control<QWidget>(name)->isHidden()) << k.input << ": " << name;
        form.close();
        // The port must be closed before the next case opens it on a new bus.
        ASSERT_TRUE(PumpUntil([&] { return form.ComPort1.PortState() == psClosed; }));
    }
    EXPECT_TRUE(watch.Windows.empty());
}

// The service code brings the adjust page of a model 'B', read after the unlock write.
TEST_F(MonitorWindow, TheServiceCodeReadsTheAdjustPage) {
    SimBus bus;
    Serve(bus, {ControllerModel::B});
    form.show();
    Control<QPushButton>("RunBt0")->click();
    ASSERT_TRUE(PumpUntil([&] { return !Control<QWidget>("ParaPL")->isHidden(); }));
    EXPECT_TRUE(Control<QWidget>("RTDOfs")->isHidden());
    // A double-click on the version label hides it while the code is entered.
    QTest::mouseDClick(Control<QLabel>("FWVersion"), Qt::LeftButton);
    EXPECT_TRUE(Control<QWidget>("FWVersion")->isHidden());
    auto* code = Control<QLineEdit>("PassEdit");
    code->setText("QXZ");
    QTest::keyClick(code, Qt::Key_Return);
    // Return with this code turns on service mode and shows the version label again.
    EXPECT_TRUE(state.ServiceMode);
    EXPECT_FALSE(Control<QWidget>("FWVersion")->isHidden());
    // The mVGain field appearing marks the adjust page as read.
    ASSERT_TRUE(PumpUntil([&] { return !Control<QWidget>("mVGain")->isHidden(); }));
    EXPECT_EQ(Control<QLineEdit>("RTDOfs")->text(), "0.3");
    EXPECT_EQ(Control<QLineEdit>("TCOfs")->text(), "- 4");
    EXPECT_EQ(Control<QComboBox>("OutputType1")->currentText(), "Relay");
    // The unlock write went first; the controller's version is untouched.
    bool unlocked = false;
    // Searches the bus log for a function 0x06 request carrying this value to this register.
    for (const RequestRecord& r : bus.Log().Records())
        unlocked = unlocked || (r.Function == 0x06 && r.Address == 0x472A && r.Value == 0x7E51);
    EXPECT_TRUE(unlocked);
    // The version label still shows the controller's own version.
    EXPECT_EQ(Control<QLabel>("FWVersion")->text(), "F/W Version 1.60");
    // Any other text leaves service mode and hides the calibration again.
    code->setText("x");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(state.ServiceMode);
    EXPECT_TRUE(Control<QWidget>("RTDOfs")->isHidden());
    form.close();
}

// A controller answers one read after its time-out, then every request in
// order: the window shows only what each answer says of its own request.
TEST_F(MonitorWindow, AnAnswerThatComesLateIsNeverTakenForAnotherRequest) {
    SimBus bus;
    Serve(bus, {ControllerModel::G});
    form.show();
    Control<QPushButton>("RunBt0")->click();
    // Waits for the first live value and for the poll to reach stage 2 before the fault is set.
    ASSERT_TRUE(PumpUntil([&] { return Control<QLineEdit>("PV0")->text() == "25.3" && state.PollStage >= 2; }));
    // Only requests logged after this count are examined below.
    const size_t from = bus.Log().Records().size();
    // The live values' read is answered half a second past its time-out.
    bus.Edit(1, [](Station& s) { s.Faults().LateAnswer = FaultSet::LateOnce{0x4700, std::chrono::milliseconds(1500)}; });
    std::set<QString> pv, sv;
    // Collects every PV and SV text shown while 60 more requests go out. A single value in each
    // set shows that no answer was displayed for a different request.
    ASSERT_TRUE(PumpUntil([&] {
        pv.insert(Control<QLineEdit>("PV0")->text());
        sv.insert(Control<QLineEdit>("SV0")->text());
        return bus.Log().Records().size() >= from + 60;
    }, std::chrono::seconds(30)));
    EXPECT_EQ(pv, std::set<QString>{"25.3"});
    EXPECT_EQ(sv, std::set<QString>{"30.0"});
    EXPECT_TRUE(state.SlotRunning[0]);
    // Only the request that timed out went twice; every other once, each
    // answered.
    const auto log = bus.Log().Records();
    int again = 0;
    // Counts neighbouring requests with identical raw bytes. The one read sent again after its
    // time-out may account for one.
    for (size_t k = from + 1; k < log.size(); ++k) again += log[k].Raw == log[k - 1].Raw;
    EXPECT_LE(again, 1);
    // At most the one time-out is counted as an error.
    EXPECT_LE(state.ErrorCount[0], 1u);
}

// One controller refuses its reads; another on the line is polled as ever.
TEST_F(MonitorWindow, AControllerRefusingItsReadsNeverHoldsTheLineFromTheOthers) {
    // The test runs twice: once with every read from station 1 refused, and once with only
    // register 0x4728 refused.
    for (const bool every : {true, false}) {
        SCOPED_TRACE(every ? "every read" : "one register");
        SimBus bus;
        Serve(bus, {ControllerModel::G, ControllerModel::B});
        bus.Edit(1, [&](Station& s) {
            s.Faults().RefuseReads = FaultSet::ReadRefusal{2, every ? std::nullopt : std::optional<uint16_t>(0x4728)};
        });
        form.show();
        // Slot 1, the model B at station 2, is connected before slot 0.
        Control<QPushButton>("RunBt1")->click();
        Control<QPushButton>("RunBt0")->click();
        // Counts the logged requests that went to the given station.
        const auto toStation = [&](int Station) {
            int n = 0;
            for (const RequestRecord& r : bus.Log().Records()) n += r.Station == Station;
            return n;
        };
        // Eighty requests to station 2 show that the healthy controller kept being polled.
        ASSERT_TRUE(PumpUntil([&] { return toStation(2) >= 80; }, std::chrono::seconds(30)));
        // A refused read is never asked again at once: the poll moves on.
        const auto log = bus.Log().Records();
        for (size_t k = 1; k < log.size(); ++k) {
            // No request to station 1 repeats the request just before it.
            if (log[k].Station == 1) {
                EXPECT_NE(log[k].Raw, log[k - 1].Raw) << k;
            }
        }
        EXPECT_TRUE(state.SlotRunning[1]);
        QLabel* why = Control<QLabel>("StopLb0");
        if (every) {
            // A whole round refused: it is stopped, and its row says why.
            EXPECT_FALSE(state.SlotRunning[0]);
            // At most 12 requests reached station 1 before its slot stopped.
            EXPECT_LE(toStation(1), 12);
            EXPECT_FALSE(why->isHidden());
            EXPECT_EQ(why->text(), " Read error : illegal address  !!!");
            EXPECT_EQ(Control<QPushButton>("RunBt0")->text(), "Connect");
            // Connected again, it says nothing until it is stopped again.
            bus.Edit(1, [](Station& s) { s.Faults().RefuseReads.reset(); });
            Control<QPushButton>("RunBt0")->click();
            // Reconnecting hides the stop reason at once.
            EXPECT_TRUE(why->isHidden());
        } else {
            EXPECT_TRUE(state.SlotRunning[0]);
            EXPECT_TRUE(why->isHidden());
            EXPECT_EQ(Control<QLineEdit>("PV0")->text(), "25.3");
        }
        form.close();
    }
}
