// The communication settings window on the offscreen platform: the settings
// word shown in the radio groups and packed back, and the settings file.
#include "app/protocol_form.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/line_gate.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_port_answers.h"
#include "app/message_strings.h"
#include "app/port_setup.h"
#include "app/qt_line_timer.h"
#include "app/radio_group.h"
#include "app/run_protocol_window.h"
#include "app/settings_file.h"
#include "platform/qt_ui_runner.h"
#include "serial/com_port.h"
#include "sim/pty_line.h"
#include "tests/support/disc_full.h"
#include "tests/support/event_loop.h"
#include "ui_protocol_form.h"

namespace fs = std::filesystem;

namespace {
// The text of the checked button of a radio group.
QString Chosen(const QGroupBox& Group) {
    // A negative index means no button is checked. That gives an empty string, which matches the
    // "" expected for a baud or parity the window cannot show.
    const int i = RadioIndex(Group);
    return i < 0 ? QString() : RadioButtons(Group)[i]->text();
}

// Reads in binary so the file is compared byte for byte, leading blanks included.
std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& File, const std::string& Text) {
    // Replaces any earlier content with the text as given. Used to plant a settings file before a
    // window opens.
    std::ofstream(File, std::ios::binary) << Text;
}

// Members are built in declaration order: dir needs tempDir, answers needs state, and gate needs
// answers, timer and port. The timer's callback reaches gate only when it fires, by which time
// gate exists.
class ProtocolWindow : public testing::Test {
protected:
    // A window over the word Code with the given ports present, shown.
    std::unique_ptr<TProtocol> Show(int32_t Code, const std::vector<int>& Present) {
        // Show only adds to state, so calling it twice keeps earlier ports present. The case table
        // resets state itself.
        state.Settings.ProtocolCode = Code;
        for (int n : Present) {
            state.ComPresent[n] = true;
            state.ComPath[n] = "/dev/ttyTEST" + std::to_string(n);
        }
        auto window = std::make_unique<TProtocol>(state, arbiter, Link(), dir);
        // Messages are collected rather than shown, so tests can check which were raised and how
        // often.
        window->ShowMessage = [this](const QString& Text) { messages << Text; };
        window->show();
        return window;
    }

    fs::path SettingsFile() const { return dir / SettingsFileName; }
    // The main port without a main window: nothing comes back on it.
    MainPortLink Link() { return {port, answers, gate, [](std::function<void()>) {}, [](std::function<void()>) {}}; }

    QTemporaryDir tempDir;
    // Every settings file lives in the temporary folder, which is removed with the fixture.
    const fs::path dir = tempDir.path().toStdString();
    QtUiRunner runner;
    LinkState state;
    LinkArbiter arbiter;
    TComPort port;
    MainPortAnswers answers{state};
    QtLineTimer timer{[this] { gate.Elapsed(); }};
    LineGate gate{answers.Line(), timer, UnreadOnLine(port, answers.Line(), state.Settings)};
    QStringList messages;
};
}  // namespace

TEST_F(ProtocolWindow, ShowsTheSettingsWordAndPacksItBack) {
    struct Case {
        int32_t code;
        std::vector<int> present;
        int com;
        const char *baud, *parity, *dataLen, *format, *stop;
        int32_t saved;
    } cases[] = {
        {0x3A7, {3}, 3, "9600bps", "Even", "8 Bits", "RTU", "2 Bits", 0x3A7},
        {0x124, {1, 2}, 1, "9600bps", "Even", "7 Bits", "ASCII", "1 Bit", 0x124},
        {0x24A, {2}, 2, "38400bps", "Odd", "8 Bits", "ASCII", "1 Bit", 0x24A},
        {0xC14, {5, 12}, 12, "4800bps", "Even", "7 Bits", "ASCII", "1 Bit", 0xC14},
        {0x131, {1}, 1, "19200bps", "None", "7 Bits", "ASCII", "2 Bits", 0x131},
        // a port that is not present gives way to the lowest one that is
        {0x524, {4, 2}, 2, "9600bps", "Even", "7 Bits", "ASCII", "1 Bit", 0x224},
        // RTU with 7 data bits from a stored word is shown as the window allows it
        {0x385, {3}, 3, "2400bps", "Even", "8 Bits", "RTU", "2 Bits", 0x387},
        // a baud index (5-7) or parity (3) the window has no button for shows
        // no choice and is kept
        {0x27C, {2}, 2, "", "", "7 Bits", "ASCII", "1 Bit", 0x27C},
        {0x4D7, {2, 6}, 2, "", "Even", "8 Bits", "RTU", "2 Bits", 0x2D7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << c.code);
        // A fresh state also leaves SettingsFileFound false, so OK writes the file in every case
        // and its text can be checked against the saved word.
        state = LinkState{};
        auto window = Show(c.code, c.present);
        // The window corrects the port on opening: for 0x524 with COM2 and COM4 present, COM2 is
        // chosen and 0x224 is saved.
        EXPECT_EQ(state.Settings.ComPortNumber, c.com);
        // Every COM button is checked: present ports are enabled, missing ones disabled, and only
        // the chosen one is checked.
        for (QRadioButton* com : RadioButtons(*window->Controls().COMPort)) {
            const int n = com->property("Tag").toInt();
            const bool present = std::find(c.present.begin(), c.present.end(), n) != c.present.end();
            EXPECT_EQ(com->text(), QString("COM%1").arg(n));
            EXPECT_EQ(com->isChecked(), n == c.com) << "COM" << n;
            EXPECT_EQ(com->isEnabled(), present) << "COM" << n;
            // The device stands beside the COM name.
            const QString device = present ? QString("/dev/ttyTEST%1").arg(n) : QString();
            // Each button has a label named after it with the Path suffix. The label stays
            // visible, and is empty for a missing port.
            const auto* path = window->Controls().COMPort->findChild<QLabel*>(com->objectName() + "Path");
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->text(), device) << "COM" << n;
            EXPECT_EQ(path->isVisible(), true);
        }
        EXPECT_EQ(Chosen(*window->Controls().Baudrate), c.baud);
        EXPECT_EQ(Chosen(*window->Controls().Parity), c.parity);
        EXPECT_EQ(Chosen(*window->Controls().DataLen), c.dataLen);
        EXPECT_EQ(Chosen(*window->Controls().Format), c.format);
        EXPECT_EQ(Chosen(*window->Controls().StopBit), c.stop);
        // The data length group is enabled only for ASCII, since RTU fixes eight bits.
        EXPECT_EQ(window->Controls().DataLen->isEnabled(), QString(c.format) == "ASCII");
        EXPECT_TRUE(messages.isEmpty());

        window->Controls().OKBt->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(state.Settings.ProtocolCode, c.saved);
        // The file holds the word in decimal: 0x3A7 is written as 935 and 0x124 as 292.
        EXPECT_EQ(ReadAll(SettingsFile()), std::to_string(c.saved));
    }
}

TEST_F(ProtocolWindow, TheChoicesMadeInTheWindowAreSaved) {
    auto window = Show(0x124, {1, 3});
    // A click on a present port sets ComPortNumber at once, before OK.
    window->Controls().COM3->click();
    EXPECT_EQ(state.Settings.ComPortNumber, 3);
    window->Controls().COM2->click();  // not present: stays as it was
    EXPECT_EQ(state.Settings.ComPortNumber, 3);
    RadioButtons(*window->Controls().Baudrate)[4]->click();
    RadioButtons(*window->Controls().Parity)[0]->click();
    RadioButtons(*window->Controls().StopBit)[1]->click();
    RadioButtons(*window->Controls().Format)[1]->click();
    window->Controls().OKBt->click();
    EXPECT_EQ(state.Settings.ProtocolCode, 0x3C3);  // COM3, 38400, none, 8 bits (RTU), 2 stop bits
    // 0x3C3 written in decimal is 963.
    EXPECT_EQ(ReadAll(SettingsFile()), "963");
}

TEST_F(ProtocolWindow, AFieldTheWindowCannotShowIsKeptUntilChosen) {
    state.SettingsFileFound = true;
    WriteAll(SettingsFile(), "636");
    // 0x27C shows no baud choice, as in the case table. OK without a click leaves the word
    // unchanged.
    auto window = Show(0x27C, {2});
    window->Controls().OKBt->click();
    EXPECT_EQ(state.Settings.ProtocolCode, 0x27C);
    EXPECT_EQ(ReadAll(SettingsFile()), "636");  // nothing changed: not written

    // A second window over the same state. Choosing baud index 3 replaces the field the window
    // could not show, giving 0x23C.
    window = Show(0x27C, {2});
    RadioButtons(*window->Controls().Baudrate)[3]->click();
    window->Controls().OKBt->click();
    EXPECT_EQ(state.Settings.ProtocolCode, 0x23C);
}

TEST_F(ProtocolWindow, EnterPressesOkAndTheWindowHasNoBorderIcons) {
    auto window = Show(0x124, {1});
    const Qt::WindowFlags flags = window->windowFlags();
    // No title bar button may be set, and equal minimum and maximum sizes keep the window from
    // being resized.
    for (Qt::WindowType icon : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowCloseButtonHint})
        EXPECT_FALSE(flags.testFlag(icon)) << icon;
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    RadioButtons(*window->Controls().Baudrate)[3]->click();
    // Focus sits on a radio button, not on OK, so Return must reach the default button through the
    // dialog.
    RadioButtons(*window->Controls().Baudrate)[3]->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The fourth baud button turns 0x124 into 0x134.
    EXPECT_EQ(state.Settings.ProtocolCode, 0x134);
}

TEST_F(ProtocolWindow, TabGoesThroughTheGroupsInTheirVisualOrder) {
    auto window = Show(0x124, {1, 2});
    Ui::ProtocolForm& ui = window->Controls();
    const QList<QWidget*> expected{ui.COMPort, ui.Baudrate, ui.Parity,       ui.DataLen, ui.Format,
                                   ui.StopBit, ui.AutoDetectBt, ui.OKBt, ui.CancelBt};
    QList<QWidget*> order;
    // The focus chain is circular, so walking from COM1 until it comes back visits each widget
    // once. Disabled, hidden and non-tab widgets are skipped, and consecutive buttons of one group
    // count once.
    QWidget* w = ui.COM1;
    do {
        if (w->isEnabled() && w->isVisibleTo(window.get()) && (w->focusPolicy() & Qt::TabFocus)) {
            // A radio button stands for its group.
            QWidget* item = qobject_cast<QRadioButton*>(w) ? w->parentWidget() : w;
            if (order.isEmpty() || order.back() != item) order << item;
        }
        w = w->nextInFocusChain();
    } while (w != ui.COM1);
    EXPECT_EQ(order, expected);
}

TEST_F(ProtocolWindow, RtuHoldsEightDataBitsAndAsciiFreesThem) {
    auto window = Show(0x124, {1});
    QRadioButton* rtu = RadioButtons(*window->Controls().Format)[1];
    QRadioButton* ascii = RadioButtons(*window->Controls().Format)[0];
    ASSERT_TRUE(window->Controls().DataLen->isEnabled());

    // Choosing RTU forces 8 bits and locks the group.
    rtu->click();
    EXPECT_EQ(Chosen(*window->Controls().DataLen), "8 Bits");
    EXPECT_FALSE(window->Controls().DataLen->isEnabled());

    // Going back to ASCII keeps 8 bits but unlocks the group, so 7 can be chosen again.
    ascii->click();
    EXPECT_EQ(Chosen(*window->Controls().DataLen), "8 Bits");
    EXPECT_TRUE(window->Controls().DataLen->isEnabled());
    RadioButtons(*window->Controls().DataLen)[0]->click();
    EXPECT_EQ(Chosen(*window->Controls().DataLen), "7 Bits");
}

TEST_F(ProtocolWindow, OkWritesTheFileOnlyWhenNeeded) {
    // A file that is rewritten loses its leading blanks.
    const std::string stamped = "  291";
    struct Case {
        bool fileFound;
        bool changed;
        bool written;
    } cases[] = {
        {true, false, false},
        {false, false, true},  // the file was missing: saved though nothing changed
        {true, true, true},
        {false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file found " << c.fileFound << ", changed " << c.changed);
        state = LinkState{};
        state.SettingsFileFound = c.fileFound;
        // 291 is 0x123 in decimal, so a rewrite with an unchanged word differs from the planted
        // file only by the missing blanks.
        WriteAll(SettingsFile(), stamped);
        auto window = Show(0x123, {1});
        // The fourth baud button turns 0x123 into 0x133.
        if (c.changed) RadioButtons(*window->Controls().Baudrate)[3]->click();
        window->Controls().OKBt->click();
        const int32_t expected = c.changed ? 0x133 : 0x123;
        EXPECT_EQ(state.Settings.ProtocolCode, expected);
        EXPECT_EQ(ReadAll(SettingsFile()), c.written ? std::to_string(expected) : stamped);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(ProtocolWindow, WithoutAnyPortNothingIsSaved) {
    for (int32_t code : {0x024, 0x3A7}) {  // ASCII and RTU
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << code);
        messages.clear();
        // The missing-port message is raised once on opening. ComPortNumber drops to 0 and every
        // COM button is disabled.
        auto window = Show(code, {});
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(MsgNoComPort)});
        EXPECT_EQ(state.Settings.ComPortNumber, 0);
        for (QRadioButton* com : RadioButtons(*window->Controls().COMPort)) EXPECT_FALSE(com->isEnabled());

        // OK repeats the message, keeps the word in memory and writes no file, yet still closes
        // the window.
        window->Controls().OKBt->click();
        EXPECT_EQ(messages, QStringList(2, QString::fromUtf8(MsgNoComPort)));
        EXPECT_EQ(state.Settings.ProtocolCode, code);
        EXPECT_FALSE(fs::exists(SettingsFile()));
        EXPECT_FALSE(window->isVisible());
    }
}

// Every way the save can fail (see the settings file's tests) says so; the
// new word holds for this run.
TEST_F(ProtocolWindow, AFailedSaveIsReportedAndKeepsTheOldFile) {
    state.SettingsFileFound = true;
    WriteAll(SettingsFile(), "291");
    auto window = Show(0x123, {1});
    RadioButtons(*window->Controls().Baudrate)[4]->click();
    {
        // DiscFull holds only within this block, so the file is read back after its effect ends.
        // The old 291 survives while the new 0x143 holds in memory.
        DiscFull full;
        window->Controls().OKBt->click();
    }
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(MsgSettingsSaveFail)});
    EXPECT_EQ(ReadAll(SettingsFile()), "291");
    EXPECT_EQ(state.Settings.ProtocolCode, 0x143);
    EXPECT_FALSE(window->isVisible());

    // The name taken by a folder: the rename fails after the temporary file
    // was written.
    fs::remove(SettingsFile());
    fs::create_directory(SettingsFile());
    messages.clear();
    window = Show(0x143, {1});
    RadioButtons(*window->Controls().Parity)[2]->click();
    window->Controls().OKBt->click();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(MsgSettingsSaveFail)});
    EXPECT_TRUE(fs::is_directory(SettingsFile()));
    // Only the folder remains, so the temporary file written before the rename was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // nothing left beside it
}

TEST_F(ProtocolWindow, AFolderThatCannotBeWrittenIsReported) {
    state.SettingsFileFound = true;
    // The window is given a folder that does not exist. The save fails and no folder is created,
    // while parity index 2 still takes 0x123 to 0x12B in memory.
    const fs::path missing = dir / "gone";
    state.Settings.ProtocolCode = 0x123;
    state.ComPresent[1] = true;
    TProtocol window(state, arbiter, Link(), missing);
    window.ShowMessage = [this](const QString& Text) { messages << Text; };
    window.show();
    RadioButtons(*window.Controls().Parity)[2]->click();
    window.Controls().OKBt->click();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(MsgSettingsSaveFail)});
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(state.Settings.ProtocolCode, 0x12B);
}

namespace {
class ProtocolWindowOnLine : public ProtocolWindow {
protected:
    void SetUp() override {
        // COM3 is mapped to the pseudo-terminal through the environment and the main port is set
        // to COM3, so the arbiter can open a real device. TearDown removes the variable so later
        // tests see no mapping.
        setenv("TCCOMM_PORTS", ("3=" + line.SlavePath()).c_str(), 1);
        port.SetComNumber(3);
    }
    void TearDown() override { unsetenv("TCCOMM_PORTS"); }

    PtyLine line;
};
}  // namespace

TEST_F(ProtocolWindowOnLine, CancelClosesTheMainPortAndChangesNothing) {
    const std::function<void(TProtocol&)> ways[] = {
        [](TProtocol& w) { w.Controls().CancelBt->click(); },
        [](TProtocol& w) { QTest::keyClick(&w, Qt::Key_Escape); },
    };
    WriteAll(SettingsFile(), "935");
    for (const auto& cancel : ways) {
        // Each way starts with the main port open for the protocol owner, and both the button and
        // Escape must close it.
        ASSERT_TRUE(arbiter.OpenFor(OwnerDeviceProtocol, port));
        auto window = Show(0x3A7, {3});
        RadioButtons(*window->Controls().Baudrate)[0]->click();
        RadioButtons(*window->Controls().StopBit)[0]->click();
        cancel(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        // The port closes only after the event loop runs, so the loop is pumped until it does. The
        // arbiter must then be free, so the next way can open the port again.
        EXPECT_TRUE(PumpUntil([&] { return !port.Open(); }));
        EXPECT_TRUE(arbiter.Free());
        EXPECT_EQ(state.Settings.ProtocolCode, 0x3A7);
        // The file still holds 935, which is 0x3A7, so the clicks made before cancelling are
        // dropped.
        EXPECT_EQ(ReadAll(SettingsFile()), "935");
    }
}

TEST_F(ProtocolWindow, RunProtocolWindowReturnsOnceTheWindowIsGone) {
    state.Settings.ProtocolCode = 0x124;
    state.ComPresent[1] = true;
    state.ComPresent[2] = true;
    bool seen = false;
    QTimer driver;
    // RunProtocolWindow blocks in a modal loop, so a timer polls every 10 ms for the active modal
    // TProtocol. It acts on the window once, then stops.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TProtocol*>(QApplication::activeModalWidget());
        if (!window) return;
        driver.stop();
        seen = true;
        window->Controls().COM2->click();
        RadioButtons(*window->Controls().Baudrate)[3]->click();
        window->Controls().OKBt->click();
    });
    driver.start(10);
    RunProtocolWindow(nullptr, state, arbiter, Link(), dir);
    ASSERT_TRUE(seen);
    // COM2 and the fourth baud button turn 0x124 into 0x234, stored as 564.
    EXPECT_EQ(state.Settings.ProtocolCode, 0x234);
    EXPECT_EQ(ReadAll(SettingsFile()), "564");
    // No TProtocol remains as a top-level widget once RunProtocolWindow returns.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TProtocol*>(w), nullptr);
}
