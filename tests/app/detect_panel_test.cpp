// The settings window's detect panel on a simulated line: the bus scan and
// the controller protocol change through the main window's main port, and
// the line given back on every way they end.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/bus_scan.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_form.h"
#include "app/message_strings.h"
#include "app/protocol_form.h"
#include "app/radio_group.h"
#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "serial/ticks.h"
#include "sim/protocol_setup.h"
#include "sim/pty_line.h"
#include "sim/sim_bus.h"
#include "tests/support/event_loop.h"
#include "tests/support/line_disturbance.h"
#include "tests/support/open_files.h"
#include "tests/support/tcsim_process.h"
#include "ui_protocol_form.h"

using namespace std::chrono_literals;

namespace {
// COM1, 9600 7E1 ASCII.
constexpr int32_t Com1Ascii9600 = 0x124;

LineFormat Line(uint32_t Baud, FrameMode Mode, int DataBits = 7, ParityMode Parity = ParityMode::Even,
                int StopBits = 1) {
    return {Baud, DataBits, Parity, StopBits, Mode};
}

std::vector<std::string>& Exceptions() {
    static std::vector<std::string> seen;
    return seen;
}
void Keep(const std::exception& e) { Exceptions().push_back(e.what()); }

class DetectPanel : public testing::Test {
protected:
    DetectPanel() {
        SetExceptionDisplay(&Keep);
        Exceptions().clear();
        NewLine();
        form = std::make_unique<TMainForm>(state, arbiter, PortCatalog("1=" + bus->SlavePath(), "/nonexistent", "/dev"),
                                           dir.path().toStdString());
        state.Settings.ProtocolCode = Com1Ascii9600;
        DecodeProtocolCode(state.Settings);
        // As while the main window runs the settings window.
        state.MainPortToTerminal = false;
    }
    ~DetectPanel() override {
        window.reset();
        form.reset();
        bus->Stop();
        unsetenv("TCCOMM_PORTS");
    }

    // A line of its own, with no station yet, behind COM1.
    void NewLine() {
        if (bus) bus->Stop();
        bus = std::make_unique<SimBus>();
        setenv("TCCOMM_PORTS", ("1=" + bus->SlavePath()).c_str(), 1);
    }

    // A station that answers the probe and takes new settings.
    void AddStation(uint8_t Address, const LineFormat& Format, const FaultSet& Faults = {}) {
        Station station(Address, Format);
        station.Registers().Set(0x4701, 300);
        AcceptProtocolChange(station);
        station.Faults() = Faults;
        bus->AddStation(std::move(station));
    }

    void Open(ProtocolDialogKind Mode) {
        state.ProtocolDialogMode = Mode;
        window = std::make_unique<TProtocol>(state, arbiter, form->MainLink(), dir.path().toStdString());
        window->ShowMessage = [this](const QString& Text) { messages << Text; };
        window->ShowUpdateBox = [this](int DispMode, std::function<void()> Closed) {
            boxes.push_back(DispMode);
            if (Closed) QMetaObject::invokeMethod(window.get(), Closed, Qt::QueuedConnection);
        };
        bus->Start();
        window->show();
    }
    Ui::ProtocolForm& ui() { return window->Controls(); }

    // A combo chosen as the user does.
    static void Choose(QComboBox& Box, const QString& Item) {
        const int i = Box.findText(Item);
        ASSERT_GE(i, 0) << Item.toStdString();
        Box.setCurrentIndex(i);
        emit Box.activated(i);
    }
    // The scan's presets: address group, baud, parity, data length, stop bits, protocol.
    void Presets(const char* Group, const char* Baud, const char* Parity, const char* Length, const char* Stop,
                 const char* Protocol) {
        Choose(*ui().AddrPreSet, Group);
        Choose(*ui().BaudPreSet, Baud);
        Choose(*ui().ParityPreSet, Parity);
        Choose(*ui().LengthPreSet, Length);
        Choose(*ui().StopPreSet, Stop);
        Choose(*ui().ProtocolPreSet, Protocol);
    }

    QString Cell(int Row, int Column) { return ui().ResultTable->item(Row - 1, Column)->text(); }
    // A scan over a group of addresses takes some seconds.
    bool Says(const QString& Text) {
        return PumpUntil([&] { return ui().AutoDetectLb->text() == Text; }, std::chrono::seconds(30));
    }
    // The window has given the line back and the port has closed.
    bool LineFree() {
        return PumpUntil([&] { return arbiter.Free() && form->ComPortMain.PortState() == psClosed; });
    }
    bool Holding() { return arbiter.PortOwner() == OwnerDeviceProtocol && form->ComPortMain.Open(); }
    // SET moves station 1 to station 2 at RTU 19200 8N2 (RTU takes 8
    // bits), then has it synchronise there.
    void ChangeToStationTwoAtRtu19200() {
        ui().AfterAddr->setText("2");
        Choose(*ui().AfterBaud, "19200");
        Choose(*ui().AfterParity, "NONE");
        Choose(*ui().AfterStop, "2 STOP BITS");
        Choose(*ui().AfterProtocol, "RTU");
        ui().SyncChk->setChecked(true);
        ui().SETBt->click();
    }
    // The station was probed in two formats and answered one.
    void ExpectAskedTwiceHeardOnce(uint8_t Station) {
        int heard = 0, asked = 0;
        for (const RequestRecord& r : bus->Log().Records())
            if (r.Valid && r.Station == Station) {
                ++asked;
                heard += r.Answered;
            }
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(heard, 1);
    }

    std::unique_ptr<SimBus> bus;
    QTemporaryDir dir;
    QtUiRunner runner;
    LinkState state;
    LinkArbiter arbiter;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TProtocol> window;
    QStringList messages;
    std::vector<int> boxes;
};
}  // namespace

// Stations F2H-F7H answer at the first format tried; F1H only at another,
// so its first probe goes unanswered and its second finds it.
TEST_F(DetectPanel, EachStationIsFoundAtItsOwnFormat) {
    const struct Case {
        const char* name;
        LineFormat others, own;
        const char *baud, *length, *protocol;
        const char *othersText, *ownText;
        int probes;  // in all
    } cases[] = {
        {"the baud rate", Line(9600, FrameMode::Ascii), Line(19200, FrameMode::Ascii), "UNKNOW", "7 BITS", "ASCII",
         " 9600,7,E,1,ASCII", "19200,7,E,1,ASCII", 5 * 7},
        {"the framing", Line(19200, FrameMode::Ascii, 8), Line(19200, FrameMode::Rtu, 8), "19200", "8 BITS", "UNKNOW",
         "19200,8,E,1,ASCII", "19200,8,E,1,RTU  ", 2 * 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLine();
        for (uint8_t a = 242; a <= 247; ++a) AddStation(a, c.others);
        AddStation(241, c.own);
        Open(ProtocolDialogKind::PcSettings);
        ui().AutoDetectBt->click();
        EXPECT_EQ(ui().AutoDetectLb->text(), QString::fromUtf8(MsgPressStartToDetect));
        Presets("F1H~F7H", c.baud, "EVEN", c.length, "1 STOP BIT", c.protocol);
        ui().SetStartBt->click();
        EXPECT_EQ(ui().SetStartBt->text(), "CANCEL");
        EXPECT_TRUE(Holding());

        ASSERT_TRUE(PumpUntil([&] { return !Cell(7, 1).isEmpty(); }, 30s));
        for (int row = 1; row <= 6; ++row) {
            EXPECT_EQ(Cell(row, 0), QString::number(row));
            EXPECT_EQ(Cell(row, 1), QString("F%1H").arg(row + 1));
            EXPECT_EQ(Cell(row, 2), c.othersText);
        }
        EXPECT_EQ(Cell(7, 1), "F1H");
        EXPECT_EQ(Cell(7, 2), c.ownText);
        EXPECT_EQ(window->Scan().ScanProbeTotal, c.probes);
        EXPECT_EQ(ui().DetectBar->maximum(), c.probes);
        EXPECT_TRUE(ui().TimeStamp->text().startsWith(QString::fromUtf8(MsgTimeLeft)));

        ui().SetStartBt->click();
        EXPECT_TRUE(Says("Search abort,Found 7 items"));
        EXPECT_EQ(ui().SetStartBt->text(), "START");
        EXPECT_TRUE(LineFree());
        // F1H heard only its own format.
        ExpectAskedTwiceHeardOnce(241);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(Exceptions().empty());
        window.reset();
    }
}

// Over addresses where no station is, each probe goes when the window of
// the one before has ended, and the time left shown follows that pace.
TEST_F(DetectPanel, AProbeThatHeardNothingIsFollowedAtTheEndOfItsWindow) {
    AddStation(1, Line(9600, FrameMode::Ascii));
    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    Presets("F1H~F7H", "9600", "EVEN", "7 BITS", "1 STOP BIT", "ASCII");
    const auto start = std::chrono::steady_clock::now();
    ui().SetStartBt->click();
    ASSERT_TRUE(PumpUntil([&] { return window->Scan().ScanProbesDone >= 1; }));
    const QString estimate = ui().TimeStamp->text();
    EXPECT_TRUE(Says(QString::fromUtf8(MsgSearchCompleted) + "0" + QString::fromUtf8(MsgItems)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Seven probes, each its window of 3 ticks (the probe's time on the line
    // and 2 ticks) and the layer's timer pass.
    const long window = 3 * TickMs;
    EXPECT_LT(took.count(), 7 * (window + 130)) << took.count();
    // The estimate after the first probe: the six left, at that pace.
    const long left = 6 * (window + ScanProbeOverheadMs) / 1000;
    EXPECT_EQ(estimate, QString::fromUtf8(MsgTimeLeft) + QString::number(left) + QString::fromUtf8(MsgSeconds))
        << took.count();
    EXPECT_TRUE(LineFree());
}

// A scan that must change its format to find F1H; COM2 is present too.
class ScanWithTwoPorts : public DetectPanel {
protected:
    ScanWithTwoPorts() {
        for (uint8_t a = 242; a <= 247; ++a) AddStation(a, Line(9600, FrameMode::Ascii));
        AddStation(241, Line(19200, FrameMode::Ascii));
        setenv("TCCOMM_PORTS", ("1=" + bus->SlavePath() + ",2=" + other.SlavePath()).c_str(), 1);
        state.ComPresent[2] = true;
        state.ComPath[2] = other.SlavePath();
        Open(ProtocolDialogKind::PcSettings);
        ui().AutoDetectBt->click();
        Presets("F1H~F7H", "UNKNOW", "EVEN", "7 BITS", "1 STOP BIT", "ASCII");
        EXPECT_TRUE(ui().COM2->isEnabled());
        ui().SetStartBt->click();
    }
    PtyLine other;
};

// The conversation keeps the port it began on: the COM choice cannot change
// while it runs, and comes back when it ends.
TEST_F(ScanWithTwoPorts, TheComChoiceWaitsWhileTheScanRuns) {
    ASSERT_TRUE(Holding());
    EXPECT_FALSE(ui().COM2->isEnabled());
    QTest::mouseClick(ui().COM2, Qt::LeftButton);
    EXPECT_TRUE(ui().COM1->isChecked());
    EXPECT_EQ(state.Settings.ComPortNumber, 1);

    // Past the change to 19200 baud, which finds F1H.
    ASSERT_TRUE(PumpUntil([&] { return Cell(7, 1) == "F1H"; }, 30s));
    EXPECT_EQ(Cell(7, 2), "19200,7,E,1,ASCII");
    EXPECT_EQ(form->ComPortMain.ComNumber(), 1);
    ui().SetStartBt->click();
    EXPECT_TRUE(Says("Search abort,Found 7 items"));
    EXPECT_TRUE(LineFree());
    EXPECT_TRUE(ui().COM2->isEnabled());
    QTest::mouseClick(ui().COM2, Qt::LeftButton);
    EXPECT_EQ(state.Settings.ComPortNumber, 2);
    EXPECT_TRUE(Exceptions().empty());
}

// Should the port number change under a scan all the same, the next probe
// cannot go on the port that is closing: the scan ends and says why.
TEST_F(ScanWithTwoPorts, APortThatIsClosingUnderTheScanEndsIt) {
    ASSERT_TRUE(Holding());
    state.Settings.ComPortNumber = 2;
    EXPECT_TRUE(Says("Search abort,Found 6 items"));
    EXPECT_TRUE(LineFree());
    ASSERT_EQ(Exceptions().size(), 1u);
    EXPECT_NE(Exceptions()[0].find("ie_NOpen - device not open"), std::string::npos) << Exceptions()[0];
    EXPECT_TRUE(ui().COMPort->isEnabled());
}

TEST_F(DetectPanel, AFoundFormatBecomesThePcSettings) {
    for (uint8_t a = 241; a <= 247; ++a) AddStation(a, Line(19200, FrameMode::Ascii, 8, ParityMode::None, 2));
    state.Settings.ProtocolCode = Com1Ascii9600;
    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    // The presets keep to what a controller takes.
    Presets("F1H~F7H", "19200", "NONE", "7 BITS", "1 STOP BIT", "UNKNOW");
    EXPECT_EQ(ui().StopPreSet->currentText(), "2 STOP BITS");
    Choose(*ui().ProtocolPreSet, "RTU");
    EXPECT_EQ(ui().LengthPreSet->currentText(), "8 BITS");
    EXPECT_EQ(ui().StopPreSet->currentText(), "2 STOP BITS");
    Choose(*ui().ProtocolPreSet, "ASCII");

    ui().SetStartBt->click();
    EXPECT_TRUE(Says("Search Completed,Found 7 items"));
    EXPECT_EQ(ui().DetectBar->value(), ui().DetectBar->maximum());
    EXPECT_EQ(ui().DetectBar->maximum(), 7);
    EXPECT_EQ(ui().TimeStamp->text(), "Estimate time left : 0 sec");
    EXPECT_EQ(ui().SetStartBt->text(), "START");
    EXPECT_TRUE(LineFree());
    EXPECT_EQ(Cell(3, 1), "F3H");
    EXPECT_EQ(Cell(3, 2), "19200,8,N,2,ASCII");

    // A found row sets the presets; SET puts them in the radio groups, OK saves them.
    Choose(*ui().BaudPreSet, "UNKNOW");
    EXPECT_FALSE(ui().SETBt->isEnabled());
    emit ui().ResultTable->cellClicked(2, 1);
    EXPECT_EQ(ui().BaudPreSet->currentText(), "19200");
    ASSERT_TRUE(ui().SETBt->isEnabled());
    ui().SETBt->click();
    EXPECT_TRUE(ui().FormatAscii->isChecked());
    EXPECT_TRUE(ui().Baud19200->isChecked());
    EXPECT_TRUE(ui().ParityNone->isChecked());
    EXPECT_TRUE(ui().DataLen8->isChecked());
    EXPECT_TRUE(ui().StopBit2->isChecked());
    ui().OKBt->click();
    EXPECT_EQ(state.Settings.ProtocolCode, 0x133);  // COM1, 19200 8N2 ASCII
    EXPECT_TRUE(messages.isEmpty());
}

// A scan that finds nothing runs on until it is ended, in each way a user
// can end it.
TEST_F(DetectPanel, EveryWayOutOfAScanGivesTheLineBack) {
    const struct Case {
        const char* name;
        std::function<void()> end;
        bool windowStays;
        // Waits past a probe's time-out, which must find nothing to call.
        bool waitPastProbe;
    } cases[] = {
        {"START again", [this] { ui().SetStartBt->click(); }, true, false},
        {"CLOSE", [this] { ui().SetCloseBt->click(); }, true, false},
        {"OK", [this] { ui().OKBt->click(); }, true, true},
        {"Cancel", [this] { ui().CancelBt->click(); }, true, false},
        {"Escape", [this] { QTest::keyClick(window.get(), Qt::Key_Escape); }, true, false},
        {"the window destroyed", [this] { window.reset(); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(ProtocolDialogKind::PcSettings);
        ui().AutoDetectBt->click();
        ui().SetStartBt->click();
        ASSERT_TRUE(Holding());
        ASSERT_TRUE(window->Scan().ScanRunning);
        c.end();
        EXPECT_TRUE(LineFree());
        if (c.windowStays) {
            EXPECT_FALSE(window->Scan().ScanRunning);
            EXPECT_EQ(ui().SetStartBt->text(), "START");
        }
        if (c.waitPastProbe) PumpFor(300ms);
        EXPECT_TRUE(arbiter.Free());
        if (c.windowStays) {
            // The next START starts a scan.
            window->show();
            ui().AutoDetectBt->click();
            ui().SetStartBt->click();
            EXPECT_TRUE(window->Scan().ScanRunning);
            EXPECT_TRUE(Holding());
        }
        window.reset();
        EXPECT_TRUE(LineFree());
    }
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(DetectPanel, APortThatCannotOpenIsToldAndLeavesTheLineFree) {
    setenv("TCCOMM_PORTS", "1=/nonexistent/ttyTEST", 1);
    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    // Every row is numbered, and a find an earlier scan left in the last
    // row goes with the others.
    EXPECT_EQ(Cell(29, 0), "29");
    ui().ResultTable->item(28, 1)->setText("F7H");
    ui().SetStartBt->click();
    EXPECT_EQ(Cell(29, 1), "");
    EXPECT_EQ(ui().AutoDetectLb->text(), "Search abort,Found 0 items");
    EXPECT_EQ(ui().SetStartBt->text(), "START");
    EXPECT_FALSE(window->Scan().ScanRunning);
    EXPECT_TRUE(LineFree());
    ASSERT_EQ(Exceptions().size(), 1u);
    EXPECT_EQ(Exceptions()[0].rfind("COM1 (", 0), 0u) << Exceptions()[0];

    // The same for the protocol change.
    window.reset();
    Exceptions().clear();
    Open(ProtocolDialogKind::ControllerProtocol);
    ui().AfterAddr->setText("2");
    ui().SETBt->click();
    EXPECT_TRUE(LineFree());
    EXPECT_TRUE(ui().DetectPL->isEnabled());
    EXPECT_FALSE(window->Change().Running());
    EXPECT_EQ(Exceptions().size(), 1u);
}

TEST_F(DetectPanel, AProtocolChangeMovesTheControllerAndThePcLine) {
    AddStation(1, Line(9600, FrameMode::Ascii));
    Open(ProtocolDialogKind::ControllerProtocol);
    EXPECT_TRUE(ui().DetectPL->isVisible());
    EXPECT_TRUE(ui().DORAfterPL->isVisible());
    EXPECT_FALSE(ui().SetStartBt->isVisible());
    EXPECT_TRUE(ui().BeforeAddr->isVisible());
    EXPECT_EQ(ui().AutoDetectLb->text(), QString::fromUtf8(MsgPressSetToChange));
    EXPECT_EQ(ui().BaudPreSet->currentText(), "9600");
    EXPECT_EQ(ui().ParityPreSet->currentText(), "EVEN");
    EXPECT_EQ(ui().LengthPreSet->currentText(), "7 BITS");
    EXPECT_EQ(ui().ProtocolPreSet->currentText(), "ASCII");
    EXPECT_EQ(ui().AfterProtocol->currentText(), "ASCII");
    EXPECT_TRUE(ui().SETBt->isEnabled());

    // To station 2, RTU 19200 8N2 (RTU takes 8 bits), then the synchronise request.
    ui().AfterAddr->setText("2");
    Choose(*ui().AfterBaud, "19200");
    Choose(*ui().AfterParity, "NONE");
    Choose(*ui().AfterStop, "2 STOP BITS");
    Choose(*ui().AfterProtocol, "RTU");
    EXPECT_EQ(ui().AfterLength->currentText(), "8 BITS");
    ui().SyncChk->setChecked(true);
    ui().SETBt->click();
    EXPECT_EQ(ui().AutoDetectLb->text(), QString::fromUtf8(MsgProtocolChanging));
    EXPECT_FALSE(ui().DetectPL->isEnabled());
    EXPECT_FALSE(ui().COMPort->isEnabled());

    ASSERT_TRUE(Says(QString::fromUtf8(MsgProtocolChangeSuccess)));
    EXPECT_TRUE(LineFree());
    EXPECT_TRUE(ui().DetectPL->isEnabled());
    EXPECT_TRUE(ui().COMPort->isEnabled());
    EXPECT_EQ(ui().DetectBar->value(), 3);
    EXPECT_EQ(boxes, (std::vector<int>{252, 251}));
    const std::vector<RequestRecord> log = bus->Log().Records();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Raw, ":0106470B023273\r\n");
    EXPECT_TRUE(log[0].Answered);
    EXPECT_EQ(log[1].Mode, FrameMode::Rtu);
    EXPECT_EQ(log[1].Station, 2);
    EXPECT_EQ(log[1].Address, protocol_setup::SyncRegister);
    EXPECT_EQ(log[1].Value, 1);
    EXPECT_TRUE(log[1].Answered);

    // The controller is at its new address and format only; the PC's line
    // and the presets follow it.
    EXPECT_THROW(bus->Edit(1, [](Station&) {}), std::out_of_range);
    bus->Edit(2, [](Station& s) { EXPECT_EQ(s.Format(), Line(19200, FrameMode::Rtu, 8, ParityMode::None, 2)); });
    EXPECT_EQ(bus->Register(2, protocol_setup::SyncRegister), 1);
    const TComPort& port = form->ComPortMain;
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_EQ(port.Parity(), pNone);
    EXPECT_EQ(port.StopBits(), 2);
    EXPECT_EQ(ui().BeforeAddr->text(), "2");
    EXPECT_EQ(ui().ProtocolPreSet->currentText(), "RTU");
    EXPECT_EQ(ui().BaudPreSet->currentText(), "19200");
    EXPECT_EQ(ui().StopPreSet->currentText(), "2 STOP BITS");
    EXPECT_TRUE(Exceptions().empty());

    // CLOSE ends the window and its mode.
    ui().SetCloseBt->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(state.ProtocolDialogMode, ProtocolDialogKind::PcSettings);
}

TEST_F(DetectPanel, EveryWayAProtocolChangeEndsGivesTheLineBack) {
    FaultSet altered, silent;
    altered.AlteredEcho = true;
    silent.Silent = true;
    const struct Case {
        const char* name;
        FaultSet faults;
        const char* newAddr;
        std::function<void()> then;
        const char* says;
        size_t sent;
    } cases[] = {
        {"a wrong echo", altered, "2", {}, MsgChangeDataError, 1},
        {"no echo", silent, "2", {}, MsgChangeTimeout, 1},
        {"nothing to write", {}, "1", {}, MsgProtocolChangeSuccess, 0},
        {"Cancel", silent, "2", [this] { ui().CancelBt->click(); }, MsgProtocolChanging, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLine();
        AddStation(1, Line(9600, FrameMode::Ascii), c.faults);
        Open(ProtocolDialogKind::ControllerProtocol);
        ui().AfterAddr->setText(c.newAddr);
        ui().SETBt->click();
        if (c.then) {
            // The write may wait out the guard the last case's time-out left.
            ASSERT_TRUE(PumpUntil([&] { return bus->Log().Records().size() >= 1; }));
            c.then();
        }
        EXPECT_TRUE(Says(QString::fromUtf8(c.says)));
        EXPECT_TRUE(LineFree());
        EXPECT_FALSE(window->Change().Running());
        EXPECT_EQ(bus->Log().Records().size(), c.sent);
        EXPECT_TRUE(boxes.empty());
        window.reset();
    }
    EXPECT_TRUE(Exceptions().empty());
}

// The device behind the port goes away (the simulator ends, as an adapter
// pulled out) while a probe or a write waits for its answer.
TEST_F(DetectPanel, ADeviceGoneEndsTheConversationOnceAndItWorksOnceBack) {
    FaultSet silent;
    silent.Silent = true;
    const std::string told = "COM1 (" + state.ComPath[1] + "): " + MsgDeviceGone;
    const struct Case {
        const char* name;
        ProtocolDialogKind mode;
        std::function<void()> start;
        std::string says;
        std::function<bool()> worksAgain;
    } cases[] = {
        {"the scan", ProtocolDialogKind::PcSettings,
         [this] {
             ui().AutoDetectBt->click();
             ui().SetStartBt->click();
         },
         "Search abort,Found 0 items",
         [this] { return Holding() && bus->Log().WaitFor(1, 5s); }},
        {"the protocol change", ProtocolDialogKind::ControllerProtocol,
         [this] {
             ui().AfterAddr->setText("2");
             ui().SETBt->click();
         },
         MsgDeviceGone, [this] { return Says(QString::fromUtf8(MsgProtocolChangeSuccess)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exceptions().clear();
        NewLine();
        AddStation(1, Line(9600, FrameMode::Ascii), silent);
        Open(c.mode);
        c.start();
        ASSERT_TRUE(bus->Log().WaitFor(1, 5s));
        const std::string device = bus->SlavePath();
        bus.reset();
        EXPECT_TRUE(Says(QString::fromStdString(c.says)));
        EXPECT_TRUE(LineFree());
        EXPECT_EQ(FilesOpenOn(device), 0);
        EXPECT_EQ(ui().SetStartBt->text(), "START");
        EXPECT_TRUE(ui().DetectPL->isEnabled());
        EXPECT_EQ(Exceptions(), std::vector<std::string>{told});

        NewLine();
        AddStation(1, Line(9600, FrameMode::Ascii));
        bus->Start();
        c.start();
        EXPECT_TRUE(c.worksAgain());
        window.reset();
        EXPECT_TRUE(LineFree());
        EXPECT_EQ(Exceptions().size(), 1u);
    }
}

namespace {
// COM1, 9600 8N1 RTU.
constexpr int32_t Com1Rtu9600 = 0x1A2;

// 9600 baud: 7E1 in ASCII, 8N1 in RTU.
LineFormat At9600(CommMode Mode) {
    return Mode == CommMode::Rtu ? Line(9600, FrameMode::Rtu, 8, ParityMode::None) : Line(9600, FrameMode::Ascii);
}

// The scan and the protocol change on a line that breaks its quiet.
class DisturbedPanel : public DetectPanel,
                       public testing::WithParamInterface<std::tuple<CommMode, LineDisturbance>> {};
}  // namespace

// F5H answers in one framing: the scan goes through both and lists it once,
// at its own format.
TEST_P(DisturbedPanel, TheScanFindsTheStationAtItsFormatOnly) {
    const auto& [mode, disturbance] = GetParam();
    const bool rtu = mode == CommMode::Rtu;
    AddStation(245, At9600(mode));
    disturbance.Apply(*bus);
    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    Presets("F1H~F7H", "9600", rtu ? "NONE" : "EVEN", rtu ? "8 BITS" : "7 BITS", "1 STOP BIT", "UNKNOW");
    ui().SetStartBt->click();
    EXPECT_TRUE(Says("Search Completed,Found 1 items"));
    EXPECT_EQ(Cell(1, 1), "F5H");
    EXPECT_EQ(Cell(1, 2), rtu ? " 9600,8,N,1,RTU  " : " 9600,7,E,1,ASCII");
    EXPECT_TRUE(LineFree());
    // Asked in both framings, heard in its own.
    ExpectAskedTwiceHeardOnce(245);
    EXPECT_TRUE(Exceptions().empty());
}

// Station 1 is moved to station 2 at RTU 19200 8N2, then synchronised
// there; each answer takes 150 ms, so that the change spans bytes of noise.
TEST_P(DisturbedPanel, TheProtocolChangeSucceeds) {
    const auto& [mode, disturbance] = GetParam();
    state.Settings.ProtocolCode = mode == CommMode::Rtu ? Com1Rtu9600 : Com1Ascii9600;
    DecodeProtocolCode(state.Settings);
    FaultSet slow;
    slow.Delay = 150ms;
    AddStation(1, At9600(mode), slow);
    disturbance.Apply(*bus);
    Open(ProtocolDialogKind::ControllerProtocol);
    ChangeToStationTwoAtRtu19200();
    ASSERT_TRUE(PumpUntil([&] { return !window->Change().Running(); }, 30s));
    EXPECT_EQ(ui().AutoDetectLb->text().toStdString(), MsgProtocolChangeSuccess);
    EXPECT_TRUE(LineFree());
    EXPECT_EQ(boxes, (std::vector<int>{252, 251}));
    const std::vector<RequestRecord> log = bus->Log().Records();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].Answered);
    EXPECT_EQ(log[1].Station, 2);
    EXPECT_EQ(log[1].Address, protocol_setup::SyncRegister);
    EXPECT_TRUE(log[1].Answered);
    EXPECT_THROW(bus->Edit(1, [](Station&) {}), std::out_of_range);
    bus->Edit(2, [](Station& s) { EXPECT_EQ(s.Format(), Line(19200, FrameMode::Rtu, 8, ParityMode::None, 2)); });
    EXPECT_EQ(bus->Register(2, protocol_setup::SyncRegister), 1);
    EXPECT_TRUE(Exceptions().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, DisturbedPanel,
                         testing::Combine(testing::ValuesIn(kFramings), testing::ValuesIn(kLineDisturbances)),
                         FramingAndDisturbanceName());

// A byte of noise every 50 ms: the RTU line is never quiet for the 2 ticks
// that end an answer of no known length. The scan goes on past the
// stations that answer, and finds each.
TEST_F(DetectPanel, OnALineNeverQuietForTwoTicksTheRtuScanGoesOn) {
    for (uint8_t a = 1; a <= 16; ++a) AddStation(a, At9600(CommMode::Rtu));
    bus->SetLineNoise(std::string(1, '\0'), 50ms);
    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    Presets("01H~10H", "9600", "NONE", "8 BITS", "1 STOP BIT", "RTU");
    ui().SetStartBt->click();
    EXPECT_TRUE(Says("Search Completed,Found 16 items")) << "probes done: " << window->Scan().ScanProbesDone;
    if (window->Scan().ScanRunning) ui().SetStartBt->click();
    EXPECT_TRUE(LineFree());
    EXPECT_EQ(Cell(16, 1), "10H");
}

namespace {
// The line served by tcsim, the program a person runs, not by the library.
class DetectPanelOnTcsim : public DetectPanel {
protected:
    ~DetectPanelOnTcsim() override {
        window.reset();
        form.reset();
    }
    void Serve(const std::vector<std::string>& Args) {
        sim = std::make_unique<Tcsim>(Args);
        ASSERT_TRUE(sim->Started());
        const std::string path = sim->ServedPath(10s);
        ASSERT_FALSE(path.empty());
        setenv("TCCOMM_PORTS", ("1=" + path).c_str(), 1);
        state.ComPath[1] = path;
    }
    std::unique_ptr<Tcsim> sim;
};
}  // namespace

// SET DOR moves tcsim's station 1 (9600 7E1 ASCII) to station 2 at RTU
// 19200 8N2 and has it synchronise there; a scan then finds it there.
TEST_F(DetectPanelOnTcsim, AProtocolChangeMovesTheServedStation) {
    Serve({});
    Open(ProtocolDialogKind::ControllerProtocol);
    ChangeToStationTwoAtRtu19200();
    ASSERT_TRUE(Says(QString::fromUtf8(MsgProtocolChangeSuccess)));
    EXPECT_EQ(boxes, (std::vector<int>{252, 251}));
    ui().SetCloseBt->click();
    EXPECT_TRUE(LineFree());
    window.reset();

    Open(ProtocolDialogKind::PcSettings);
    ui().AutoDetectBt->click();
    Presets("01H~10H", "19200", "NONE", "8 BITS", "2 STOP BITS", "RTU");
    ui().SetStartBt->click();
    EXPECT_TRUE(Says("Search Completed,Found 1 items"));
    EXPECT_EQ(Cell(1, 1), "02H");
    EXPECT_EQ(Cell(1, 2), "19200,8,N,2,  RTU");  // the format the scan began in
    EXPECT_TRUE(LineFree());
    EXPECT_TRUE(Exceptions().empty());
}
