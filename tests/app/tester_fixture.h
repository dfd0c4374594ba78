#pragma once
// The main window with its tester panel open and COM1 on a simulated line
// (a controller at station 1 with registers 0x1000-0x1001 holding 0x0064 and
// 0x012C), on the offscreen platform. Exceptions that reach the standard
// display are kept for the test to read.
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_form.h"
#include "app/tester_frames.h"
#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "sim/sim_bus.h"
#include "tests/support/event_loop.h"
#include "ui_main_form.h"
#include "ui_tester_panel.h"

// Settings words for COM1: 9600 7E1 ASCII, 9600 8N1 RTU, 19200 7E1 ASCII.
inline constexpr int32_t Com1Ascii9600 = 0x124;
inline constexpr int32_t Com1Rtu9600 = 0x1A2;
inline constexpr int32_t Com1Ascii19200 = 0x134;

// The answer of station 1 to reading two registers from 0x1000, as the tester shows it.
inline constexpr char AsciiAnswer[] = ":0103040064012C67";
inline constexpr char RtuAnswer[] = "0103040064012CBBA1";

class TesterTest : public testing::Test {
protected:
    TesterTest() {
        SetExceptionDisplay(&Keep);
        Exceptions().clear();
        PointCom1At(bus.SlavePath());
        form = std::make_unique<TMainForm>(state, arbiter, PortCatalog("1=" + bus.SlavePath(), "/nonexistent", "/dev"),
                                           dir.path().toStdString());
        UseSettings(Com1Ascii9600);
    }
    ~TesterTest() override {
        form.reset();
        bus.Stop();
        unsetenv("TCCOMM_PORTS");
    }

    static std::vector<std::string>& Exceptions() {
        static std::vector<std::string> seen;
        return seen;
    }

    // Station 1 in the given framing at 9600 baud, 1 stop bit.
    static Station MakeStation(FrameMode Mode, const FaultSet& Faults = {}) {
        LineFormat format;
        format.Mode = Mode;
        Station station(1, format);
        station.Registers().Define(0x1000, 2);
        station.Registers().Set(0x1000, 0x0064);
        station.Registers().Set(0x1001, 0x012C);
        station.Faults() = Faults;
        return station;
    }

    // The station on the line, the line served.
    void AddStation(FrameMode Mode, const FaultSet& Faults = {}) {
        bus.AddStation(MakeStation(Mode, Faults));
        bus.Start();
    }

    static void PointCom1At(const std::string& Path) { setenv("TCCOMM_PORTS", ("1=" + Path).c_str(), 1); }

    void UseSettings(int32_t Code) {
        state.Settings.ProtocolCode = Code;
        DecodeProtocolCode(state.Settings);
    }

    // Chooses the command kind as the user does, then types the fields.
    void Compose(TesterCommand Command, const char* Address, const char* Register, const char* DataLen) {
        const int k = static_cast<int>(Command);
        form->Tester().SCmdBox->setCurrentIndex(k);
        emit form->Tester().SCmdBox->activated(k);
        form->Tester().SCOMAddr->setText(Address);
        form->Tester().SFunc->setText(Register);
        form->Tester().SDataLen->setText(DataLen);
    }

    // Opens the panel and composes the read of two registers from 0x1000 of station 1.
    void ComposeRead() {
        form->ToolButton4Click();
        Compose(TesterCommand::ReadRegister, "01", "1000", "2");
    }

    // The tester has given the line back and its port has closed.
    bool LineFree() {
        return PumpUntil([&] {
            return arbiter.PortOwner() == OwnerFree && form->ComPortMain.PortState() == psClosed;
        });
    }

    bool Shows(const QString& Text) {
        return PumpUntil([&] { return form->Tester().RcvEdit->text() == Text; });
    }

    SimBus bus;
    QTemporaryDir dir;
    QtUiRunner runner;
    LinkState state;
    LinkArbiter arbiter;
    std::unique_ptr<TMainForm> form;

private:
    static void Keep(const std::exception& e) { Exceptions().push_back(e.what()); }
};
