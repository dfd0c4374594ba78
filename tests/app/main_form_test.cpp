#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/app_context.h"
#include "app/link_arbiter.h"
#include "app/settings_file.h"
#include "platform/port_catalog.h"
#include "sim/pty_line.h"
#include "tests/app/modal_watch.h"
#include "tests/support/event_loop.h"

namespace {
const char Caption[] = "TEMPERATURE CONTROLLER COMMUNICATION PROGRAM (V1.03)";

PortCatalog Ports(const char* List) { return PortCatalog(std::string(List), "/nonexistent", "/dev"); }

QStringList Names(const QList<QAction*>& Actions) {
    QStringList names;
    for (const QAction* a : Actions) names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}

class MainWindow : public testing::Test {
protected:
    // COM3 and COM5 present, and COM13, which cannot be chosen.
    MainWindow() : app(Ports("3=/dev/tccomm-com3,5=/dev/tccomm-com5,13=/dev/tccomm-com13"), Dir()) {}

    std::filesystem::path Dir() const { return temp.path().toStdString(); }
    TMainForm& Form() { return app.MainForm(); }
    // A settings window that counts its openings and notes the word proposed.
    void HookSettingsWindow() {
        Form().SetRunSettingsWindow([this] {
            ++settingsWindows;
            proposed = app.State.Settings.ProtocolCode;
        });
    }

    QTemporaryDir temp;
    AppContext app;
    int settingsWindows = 0;
    std::optional<int32_t> proposed;
};
}  // namespace

TEST(Application, TitleAndHelpText) {
    SetUpApplication(*qApp);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Temperature controller communication utility");
    EXPECT_EQ(qApp->property("HelpFile").toString(), "For temperature controller");
}

TEST_F(MainWindow, StartsMaximisedWithItsEntriesAndNoPortOpen) {
    app.Start();
    TMainForm& form = Form();
    EXPECT_EQ(form.windowTitle(), Caption);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(form.TESTPL->isVisible());
    EXPECT_FALSE(form.RUR->pixmap().isNull());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1500);
    EXPECT_EQ(form.OpenDialog1->defaultSuffix(), "txt");
    EXPECT_EQ(form.SaveDialog1->defaultSuffix(), "rec");
    EXPECT_FALSE(form.ComPortMain.Open());
    EXPECT_FALSE(form.ComPort1.Open());

    // The entries whose windows are not there yet do nothing; neither does
    // SET PC while there is no settings window.
    form.SetRunSettingsWindow(nullptr);
    const struct {
        const char* name;
        const char* text;
        const char* hint;  // nullptr: a menu item
        bool visible, enabled;
    } entries[] = {
        {"SETPC1", "SET PC", nullptr, true, false},
        {"KRVSET1", "SET DOR", nullptr, false, false},
        {"MONITOR1", "MONITOR", nullptr, true, false},
        {"RECODER1", "RECODER", nullptr, true, false},
        {"TESTER1", "TESTER", nullptr, true, true},
        {"FWUPDATE1", "F/W UPDATE", nullptr, false, false},
        {"EXIT1", "EXIT", nullptr, true, true},
        {"ABOUT1", "ABOUT", nullptr, true, true},
        {"ToolButton1", nullptr, "Set communication protocol of PC", true, false},
        {"ToolButton11", nullptr, "DOR communication protocol setting", false, false},
        {"ToolButton12", nullptr, "DOR Copy Function", false, false},
        {"ToolButton2", nullptr, "Monitor program", true, false},
        {"ToolButton3", nullptr, "Recorder program", true, false},
        {"ToolButton4", nullptr, "Single command", true, true},
        {"ToolButton10", nullptr, "ZUR/V firmware update program", false, false},
        {"ToolButton5", nullptr, "Exit this program", true, true},
        {"ToolButton6", nullptr, "About this program", true, true},
    };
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
    EXPECT_EQ(form.PROTOCOL1->title(), "PROTOCOL");
    EXPECT_EQ(Names(form.PROTOCOL1->actions()), QStringList({"SETPC1", "KRVSET1"}));
    EXPECT_EQ(form.PROGRAM1->title(), "PROGRAM");
    EXPECT_EQ(Names(form.PROGRAM1->actions()), QStringList({"MONITOR1", "RECODER1", "TESTER1", "FWUPDATE1"}));
    EXPECT_EQ(Names(form.ToolBar1->actions()),
              QStringList({"ToolButton1", "ToolButton11", "ToolButton12", "|", "ToolButton2", "ToolButton3",
                           "ToolButton4", "ToolButton10", "|", "ToolButton5", "|", "ToolButton6"}));

    HookSettingsWindow();
    EXPECT_TRUE(form.SETPC1->isEnabled());
    EXPECT_TRUE(form.ToolButton1->isEnabled());
}

TEST_F(MainWindow, ListsThePortsThatCanBeChosen) {
    const std::array<uint8_t, MaxComPort + 1> present{0, 0, 0, 1, 0, 1};
    EXPECT_EQ(app.State.ComPresent, present);
    EXPECT_EQ(app.State.ComPath[3], "/dev/tccomm-com3");
    EXPECT_EQ(app.State.ComPath[5], "/dev/tccomm-com5");
}

TEST_F(MainWindow, ScalesItsLayoutToItsHeightWhenShown) {
    const QRect design = Form().RUR->geometry();
    app.Start();
    const int height = Form().screen()->availableGeometry().height();
    EXPECT_EQ(app.State.MainFormHeight, height);
    EXPECT_NEAR(Form().RUR->width(), design.width() * height / 658.0, 1.0);
    EXPECT_NEAR(Form().RUR->y(), design.y() * height / 658.0, 1.0);
}

TEST_F(MainWindow, FirstActivationWithoutSettingsFileProposesTheDefaultOnce) {
    HookSettingsWindow();
    app.Start();
    Form().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return settingsWindows == 1; }));
    EXPECT_EQ(proposed, 0x324);  // COM3, 9600 7E1 ASCII
    EXPECT_EQ(app.State.SettingsFileFound, 0);
    EXPECT_EQ(app.State.MainPortToTerminal, 1);

    // Each activation reads the file again; the window does not come back.
    ASSERT_TRUE(WriteSettingsFile(Dir(), 0x5A7));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return other.isActiveWindow(); }));
    Form().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return app.State.SettingsFileFound == 1; }));
    EXPECT_EQ(app.State.Settings.ProtocolCode, 0x5A7);
    EXPECT_EQ(app.State.Settings.ComPortNumber, 5);
    EXPECT_EQ(settingsWindows, 1);
}

TEST_F(MainWindow, AnEntryRefusedByTheLineHolderSaysSo) {
    PtyLine line;
    setenv("TCCOMM_PORTS", ("1=" + line.SlavePath()).c_str(), 1);
    TComPort monitorPort;
    monitorPort.SetComNumber(1);
    ASSERT_TRUE(app.Arbiter.OpenFor(OwnerMonitor, monitorPort));
    HookSettingsWindow();

    for (QAction* entry : {Form().SETPC1, Form().ToolButton1}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        ModalWatch watch;
        entry->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].ClassName, "QMessageBox");
        EXPECT_EQ(watch.Windows[0].Text, "COM Port In Use !!!");
        EXPECT_EQ(watch.Windows[0].Title, QGuiApplication::applicationDisplayName());
        EXPECT_EQ(settingsWindows, 0);
        EXPECT_EQ(app.State.MainPortToTerminal, 1);
    }

    {  // ABOUT goes whoever holds the line.
        ModalWatch watch;
        Form().ABOUT1->trigger();
        ASSERT_EQ(watch.Windows.size(), 1u);
        EXPECT_EQ(watch.Windows[0].ClassName, "TABOUT");
        EXPECT_EQ(watch.Windows[0].Title, "ABOUT");
        EXPECT_TRUE(watch.Windows[0].Flags.testFlag(Qt::WindowStaysOnTopHint));
    }

    app.Arbiter.CloseFor(OwnerMonitor, monitorPort);
    ModalWatch watch;
    Form().SETPC1->trigger();
    EXPECT_TRUE(watch.Windows.empty());
    EXPECT_EQ(settingsWindows, 1);
    unsetenv("TCCOMM_PORTS");
}

TEST_F(MainWindow, ExitClosesTheMainWindow) {
    for (QAction* entry : {Form().EXIT1, Form().ToolButton5}) {
        app.Start();
        ASSERT_TRUE(Form().isVisible());
        entry->trigger();
        EXPECT_FALSE(Form().isVisible());
    }
}

TEST(MainWindowStart, RefusedPortEntriesAreToldAtStartUp) {
    QTemporaryDir temp;
    const PortCatalog ports = Ports("3=/dev/tccomm-com3,three=/dev/x");
    ASSERT_FALSE(ports.Error().empty());
    AppContext app(ports, temp.path().toStdString());
    ModalWatch watch;
    app.Start();
    ASSERT_EQ(watch.Windows.size(), 1u);
    EXPECT_EQ(watch.Windows[0].Text.toStdString(), ports.Error());
    EXPECT_TRUE(app.MainForm().isVisible());
    EXPECT_EQ(app.State.ComPresent[3], 1);
}
