/*
 * Drives the main window through an AppContext built from a port catalog string and a temporary
 * settings directory. The tests cover several areas: the start-up state, the port list, layout
 * scaling and toolbar icons. They also cover rereading the settings file on activation, and the
 * message box an entry shows when another owner holds the line. ModalWatch records each modal
 * window opened while it is alive, so a trigger can be checked for the box or form it raised.
 * Tests that need a real line map COM1 to a pseudo-terminal through TCCOMM_PORTS and unset it at
 * the end.
 */
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "app/about_form.h"
#include "app/app_context.h"
#include "app/link_arbiter.h"
#include "app/settings_file.h"
#include "monitor/monitor_form.h"
#include "platform/port_catalog.h"
#include "sim/pty_line.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"
#include "ui_main_form.h"

namespace {
const char Caption[] = "TEMPERATURE CONTROLLER COMMUNICATION PROGRAM (V1.03)";

// The list is parsed like a TCCOMM_PORTS value, and its refusals read as such. Most caps the port
// numbers the catalog accepts.
PortCatalog Ports(const char* List, unsigned Most = PortCatalog::MaxNumber) {
    return PortCatalog(std::string(List), "/nonexistent", "/dev", Most);
}

// Separators become "|", so a whole menu or toolbar order can be compared as one list.
QStringList Names(const QList<QAction*>& Actions) {
    QStringList names;
    for (const QAction* a : Actions) names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}

// temp is declared before app, so the directory exists when the constructor passes Dir() to the
// AppContext.
class MainWindow : public testing::Test {
protected:
    // COM3 and COM5 present, and COM13, which cannot be chosen.
    MainWindow() : app(Ports("3=/dev/tccomm-com3,5=/dev/tccomm-com5,13=/dev/tccomm-com13"), Dir()) {}

    std::filesystem::path Dir() const { return temp.path().toStdString(); }
    TMainForm& Form() { return app.MainForm(); }
    // A settings window that counts its openings and notes the word proposed.
    void HookSettingsWindow() {
        // The hook records how often the window opened, the protocol word proposed and the dialog
        // mode. The tests expect MainPortToTerminal to be true again afterwards, so it is false
        // only while the window runs.
        Form().SetRunSettingsWindow([this] {
            ++settingsWindows;
            proposed = app.State.Settings.ProtocolCode;
            mode = app.State.ProtocolDialogMode;
            EXPECT_FALSE(app.State.MainPortToTerminal);
        });
    }

    QTemporaryDir temp;
    AppContext app;
    int settingsWindows = 0;
    // These stay empty until the hook runs, so comparing them fails if the window never opened.
    std::optional<int32_t> proposed;
    std::optional<ProtocolDialogKind> mode;
};
}  // namespace

TEST(Application, TitleAndHelpText) {
    SetUpApplication(*qApp);
    // The title message boxes carry; no display name, which the window
    // system would append to every window's caption.
    EXPECT_EQ(QCoreApplication::applicationName(), "Temperature controller communication utility");
    EXPECT_EQ(qApp->property("HelpFile").toString(), "For temperature controller");
}

TEST_F(MainWindow, StartsMaximisedWithItsEntriesAndNoPortOpen) {
    app.Start();
    TMainForm& form = Form();
    EXPECT_EQ(form.windowTitle(), Caption);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    // The tester panel stays hidden until the tester entry is chosen.
    EXPECT_FALSE(form.Controls().TESTPL->isVisible());
    EXPECT_FALSE(form.Controls().RUR->pixmap().isNull());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1500);
    // The file dialogs cost start-up time: made when a tool first asks.
    EXPECT_TRUE(form.findChildren<QFileDialog*>().isEmpty());
    EXPECT_EQ(form.OpenDialog1().defaultSuffix(), "txt");
    // The same address on both calls shows the dialog is made once and then reused.
    EXPECT_EQ(&form.OpenDialog1(), &form.OpenDialog1());
    EXPECT_EQ(form.SaveDialog1().defaultSuffix(), "rec");
    EXPECT_FALSE(form.ComPortMain.Open());
    EXPECT_FALSE(form.ComPort1.Open());

    // The entries whose windows are not there yet do nothing; neither does
    // SET PC while there is no settings window. The recorder's is there.
    // Hidden entries count as disabled, whether their window is there or not.
    form.SetRunSettingsWindow(nullptr);
    const struct {
        const char* name;
        const char* text;
        const char* hint;  // nullptr: a menu item
        bool visible, enabled;
    } entries[] = {
        {"SETPC1", "SET PC", nullptr, true, false},
        {"KRVSET1", "SET DOR", nullptr, false, false},
        {"MONITOR1", "MONITOR", nullptr, true, true},
        {"RECODER1", "RECODER", nullptr, true, true},
        {"TESTER1", "TESTER", nullptr, true, true},
        {"FWUPDATE1", "F/W UPDATE", nullptr, false, false},
        {"EXIT1", "EXIT", nullptr, true, true},
        {"ABOUT1", "ABOUT", nullptr, true, true},
        {"ToolButton1", nullptr, "Set communication protocol of PC", true, false},
        {"ToolButton11", nullptr, "DOR communication protocol setting", false, false},
        {"ToolButton12", nullptr, "DOR Copy Function", false, false},
        {"ToolButton2", nullptr, "Monitor program", true, true},
        {"ToolButton3", nullptr, "Recorder program", true, true},
        {"ToolButton4", nullptr, "Single command", true, true},
        {"ToolButton10", nullptr, "ZUR/V firmware update program", false, false},
        {"ToolButton5", nullptr, "Exit this program", true, true},
        {"ToolButton6", nullptr, "About this program", true, true},
    };
    // Each entry is found by object name. Menu items are checked by text; tool buttons are checked
    // by tooltip and by having an icon.
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const auto* action = form.findChild<QAction*>(e.name);
        ASSERT_NE(action, nullptr);
        if (e.text) {
            EXPECT_EQ(action->text(), e.text);
        }
        if (e.hint) {
            EXPECT_EQ(action->toolTip(), e.hint);
            EXPECT_FALSE(action->icon().isNull());
        }
        EXPECT_EQ(action->isVisible(), e.visible);
        EXPECT_EQ(action->isEnabled(), e.enabled);
    }
    EXPECT_EQ(form.Controls().PROTOCOL1->title(), "PROTOCOL");
    EXPECT_EQ(Names(form.Controls().PROTOCOL1->actions()), QStringList({"SETPC1", "KRVSET1"}));
    EXPECT_EQ(form.Controls().PROGRAM1->title(), "PROGRAM");
    EXPECT_EQ(Names(form.Controls().PROGRAM1->actions()), QStringList({"MONITOR1", "RECODER1", "TESTER1", "FWUPDATE1"}));
    EXPECT_EQ(Names(form.Controls().ToolBar1->actions()),
              QStringList({"ToolButton1", "ToolButton11", "ToolButton12", "|", "ToolButton2", "ToolButton3",
                           "ToolButton4", "ToolButton10", "|", "ToolButton5", "|", "ToolButton6"}));

    HookSettingsWindow();
    EXPECT_TRUE(form.Controls().SETPC1->isEnabled());
    EXPECT_TRUE(form.Controls().ToolButton1->isEnabled());
}

TEST_F(MainWindow, ListsThePortsThatCanBeChosen) {
    // Presence is indexed by port number, so only indexes 3 and 5 are set. COM13 is absent because
    // it is above what the windows offer.
    const ComPresence present{false, false, false, true, false, true};
    EXPECT_EQ(app.State.ComPresent, present);
    EXPECT_EQ(app.State.ComPath[3], "/dev/tccomm-com3");
    EXPECT_EQ(app.State.ComPath[5], "/dev/tccomm-com5");
}

// Whatever room the window gives it, maximised or not, every control of the
// tester panel is on it whole, at the scale that fits both ways.
TEST_F(MainWindow, TheLayoutFitsTheWindowAtEverySize) {
    // Read before Start, so this is the unscaled design geometry that every size is compared
    // against.
    const QRect design = Form().Controls().RUR->geometry();
    app.Start();
    ASSERT_TRUE(PumpUntil([&] { return Form().isVisible(); }));
    // The state keeps the height of the screen's available area.
    EXPECT_EQ(app.State.MainFormHeight, Form().screen()->availableGeometry().height());
    // Showing the tester panel puts its children on screen, so they are checked below.
    Form().ToolButton4Click();
    Form().showNormal();
    QWidget& room = *Form().centralWidget();
    for (const QSize size : {QSize(1024, 738), QSize(1280, 994), QSize(1920, 1050), QSize(1024, 658), QSize(1920, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Form().resize(size);
        ASSERT_TRUE(PumpUntil([&] { return Form().size() == size; }));
        // The scale fits both ways. For example, a room 1920 wide and 500 high gives min(1.875,
        // 0.845), so 0.845, and the height sets the scale.
        const double scale = std::min(room.width() / 1024.0, room.height() / 592.0);
        EXPECT_NEAR(Form().Controls().RUR->width(), design.width() * scale, 1.0);
        EXPECT_NEAR(Form().Controls().RUR->y(), design.y() * scale, 1.0);
        for (QWidget* w : Form().Controls().TESTPL->findChildren<QWidget*>()) {
            // Hidden children take no room, so only visible ones must fit.
            if (!w->isVisibleTo(&room)) continue;
            const QRect placed(w->mapTo(&room, QPoint(0, 0)), w->size());
            EXPECT_TRUE(room.rect().contains(placed)) << w->objectName().toStdString();
        }
    }
}

TEST_F(MainWindow, ToolBarPicturesHaveOneSizeAndLookDisabledWhenDisabled) {
    const QSize size = Form().Controls().ToolBar1->iconSize();
    for (QAction* action : Form().Controls().ToolBar1->actions()) {
        if (action->isSeparator()) continue;
        SCOPED_TRACE(action->objectName().toStdString());
        const QIcon icon = action->icon();
        // Every picture is made at exactly the toolbar's icon size, and its disabled rendering
        // differs from its normal one.
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{size});
        EXPECT_NE(icon.pixmap(size, QIcon::Disabled).toImage(), icon.pixmap(size, QIcon::Normal).toImage());
    }
}

TEST_F(MainWindow, FirstActivationWithoutSettingsFileProposesTheDefaultOnce) {
    HookSettingsWindow();
    app.Start();
    // Activation reads the settings file. With no file, the settings window is raised once with
    // the default word.
    Form().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return settingsWindows == 1; }));
    EXPECT_EQ(proposed, 0x324);  // COM3, 9600 7E1 ASCII
    EXPECT_FALSE(app.State.SettingsFileFound);
    EXPECT_TRUE(app.State.MainPortToTerminal);

    // Each activation reads the file again; the window does not come back.
    ASSERT_TRUE(WriteSettingsFile(Dir(), 0x5A7));
    // Activating another window and then the form again gives the form a fresh activation, which
    // triggers the reread.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return other.isActiveWindow(); }));
    Form().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return app.State.SettingsFileFound; }));
    EXPECT_EQ(app.State.Settings.ProtocolCode, 0x5A7);
    EXPECT_EQ(app.State.Settings.ComPortNumber, 5);
    // The file is now found, yet the window is not raised a second time.
    EXPECT_EQ(settingsWindows, 1);
}

TEST_F(MainWindow, AnEntryRefusedByTheLineHolderSaysSo) {
    // This test's own pseudo-terminal becomes COM1 so the monitor can really take the line through
    // the arbiter.
    PtyLine line;
    setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1);
    TComPort monitorPort;
    monitorPort.SetComNumber(1);
    ASSERT_TRUE(app.Arbiter.OpenFor(OwnerMonitor, monitorPort));
    HookSettingsWindow();

    // With the monitor holding the line, each entry is refused with one box titled with the
    // application name. The settings hook never runs, and the terminal flag is untouched.
    for (QAction* entry : {Form().Controls().SETPC1, Form().Controls().ToolButton1, Form().Controls().KRVSET1,
                           Form().Controls().ToolButton11, Form().Controls().RECODER1, Form().Controls().ToolButton3,
                           Form().Controls().FWUPDATE1, Form().Controls().ToolButton10, Form().Controls().ToolButton12}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        ModalWatch watch;
        entry->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].ClassName, "QMessageBox");
        EXPECT_EQ(watch.Windows[0].Text, "COM Port In Use !!!");
        EXPECT_EQ(watch.Windows[0].Title, QCoreApplication::applicationName());
        EXPECT_EQ(settingsWindows, 0);
        EXPECT_TRUE(app.State.MainPortToTerminal);
    }

    {  // ABOUT goes whoever holds the line.
        ModalWatch watch;
        Form().Controls().ABOUT1->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].ClassName, "TABOUT");
        EXPECT_EQ(watch.Windows[0].Title, "ABOUT");
        EXPECT_TRUE(watch.Windows[0].Flags.testFlag(Qt::WindowStaysOnTopHint));
    }

    // Once the line is free, SET PC raises the settings window and no modal box appears.
    app.Arbiter.CloseFor(OwnerMonitor, monitorPort);
    ModalWatch watch;
    Form().Controls().SETPC1->trigger();
    EXPECT_TRUE(watch.Windows.empty());
    EXPECT_EQ(settingsWindows, 1);
    EXPECT_EQ(mode, ProtocolDialogKind::PcSettings);
    // SET DOR opens it for the controller protocol change.
    Form().Controls().KRVSET1->trigger();
    EXPECT_TRUE(watch.Windows.empty());
    EXPECT_EQ(settingsWindows, 2);
    EXPECT_EQ(mode, ProtocolDialogKind::ControllerProtocol);
    EXPECT_TRUE(app.State.MainPortToTerminal);
    // The line free, the recorder opens, maximised and modal.
    Form().Controls().ToolButton3->trigger();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].ClassName, "TPRecord");
    EXPECT_EQ(watch.Windows[0].Title, "Temperature Controller Recorder Program");
    EXPECT_EQ(app.Arbiter.PortOwner(), OwnerFree);
    // And the firmware update, above the other windows.
    Form().Controls().FWUPDATE1->trigger();
    ASSERT_EQ(watch.Windows.size(), 2u);
    EXPECT_EQ(watch.Windows[1].ClassName, "TFWUpdate");
    EXPECT_EQ(watch.Windows[1].Title, "ZUR/DOR Update Program");
    EXPECT_TRUE(watch.Windows[1].Flags.testFlag(Qt::WindowStaysOnTopHint));
    // And the device copy, after which the PC settings are in force again.
    app.State.Settings.CommMode = CommMode::Rtu;
    Form().Controls().ToolButton12->trigger();
    ASSERT_EQ(watch.Windows.size(), 3u);
    EXPECT_EQ(watch.Windows[2].ClassName, "TParaCommCopy");
    EXPECT_EQ(watch.Windows[2].Title, "DOR Copy Function");
    EXPECT_EQ(app.State.Settings.CommMode, CommMode::Ascii);
    EXPECT_EQ(app.Arbiter.PortOwner(), OwnerFree);
    unsetenv("TCCOMM_PORTS");
}

// The about box has a fixed size, no minimise or maximise button, and accepts on Return.
TEST(AboutBox, SystemMenuOnlyAndEnterPressesOk) {
    TABOUT about;
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(MainWindow, MonitorShowsTheMonitorWindowUnlessAnotherToolHoldsTheLine) {
    HookSettingsWindow();
    app.Start();
    // Made when it is first opened, not at start-up.
    auto monitors = [] {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TPMonitor")) found.push_back(w);
        return found;
    };
    EXPECT_TRUE(monitors().empty());
    PtyLine line;
    setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1);
    TComPort otherPort;
    otherPort.SetComNumber(1);
    struct Case {
        int holder;
        bool shown;
    } cases[] = {{OwnerTester, false}, {OwnerMonitor, true}, {OwnerFree, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        // In the free case nothing is opened, so the entry meets an unheld line.
        if (c.holder != OwnerFree) {
            ASSERT_TRUE(app.Arbiter.OpenFor(c.holder, otherPort));
        }
        for (QAction* entry : {Form().Controls().MONITOR1, Form().Controls().ToolButton2}) {
            ModalWatch watch;
            entry->trigger();
            EXPECT_EQ(app.PMonitor().isVisible(), c.shown);
            // Modeless: nothing waits for it.
            ASSERT_EQ(watch.Windows.size(), c.shown ? 0u : 1u);
            if (!c.shown) {
                EXPECT_EQ(watch.Windows[0].Text, "COM Port In Use !!!");
            }
            // Closing between triggers makes the next trigger show the window again.
            app.PMonitor().close();
        }
        app.Arbiter.CloseFor(c.holder, otherPort);
    }
    // Opened again and again, it is the one window.
    EXPECT_EQ(monitors(), std::vector<QWidget*>{&app.PMonitor()});
    unsetenv("TCCOMM_PORTS");
}

TEST_F(MainWindow, ExitClosesTheMainWindow) {
    // Start runs once per entry because exit hides the form.
    for (QAction* entry : {Form().Controls().EXIT1, Form().Controls().ToolButton5}) {
        app.Start();
        ASSERT_TRUE(Form().isVisible());
        entry->trigger();
        EXPECT_FALSE(Form().isVisible());
    }
}

TEST(MainWindowStart, RefusedPortEntriesAreToldAtStartUp) {
    QTemporaryDir temp;
    // The windows offer COM1 to COM12 only.
    const PortCatalog ports = Ports("3=/dev/tccomm-com3,three=/dev/x,13=/dev/tccomm-com13", MaxComPort);
    EXPECT_EQ(ports.Error(),
              "TCCOMM_PORTS entry \"three=/dev/x\" refused: the port number must be 1 to 12\n"
              "TCCOMM_PORTS entry \"13=/dev/tccomm-com13\" refused: the port number must be 1 to 12");
    AppContext app(ports, temp.path().toStdString());
    ModalWatch watch;
    // Start shows the catalog's refusals in one box, still shows the window, and keeps COM3.
    app.Start();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text.toStdString(), ports.Error());
    EXPECT_TRUE(app.MainForm().isVisible());
    EXPECT_TRUE(app.State.ComPresent[3]);
}
