#pragma once
// The recorder window over the main window's second port, with COM1 on a
// simulated line, on the offscreen platform. The sample time is long, so
// each next sweep is started by calling Timer1Timer, as its tick would.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_form.h"
#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "sim/sim_bus.h"
#include "sim/tcsim_options.h"
#include "tests/support/event_loop.h"
#include "tools/recorder/recorder_form.h"
#include "ui_recorder_form.h"

// Settings words for COM1: 9600 7E1 ASCII, 9600 8N1 RTU.
inline constexpr int32_t Com1Ascii9600 = 0x124;
inline constexpr int32_t Com1Rtu9600 = 0x1A2;

class RecorderTest : public testing::Test {
protected:
    RecorderTest() {
        SetExceptionDisplay(&Keep);
        Exceptions().clear();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        main = std::make_unique<TMainForm>(state, arbiter, PortCatalog("1=" + bus.SlavePath(), "/nonexistent", "/dev"),
                                           dir.path().toStdString());
        UseSettings(Com1Rtu9600);
        form = MakeForm();
    }
    ~RecorderTest() override {
        form.reset();
        main.reset();
        bus.Stop();
        unsetenv("TCCOMM_PORTS");
    }

    std::unique_ptr<TPRecord> MakeForm() {
        const ToolLinks links{state, arbiter, main->ComPort1, main->Port1(),
                              [this]() -> QFileDialog& { return main->OpenDialog1(); },
                              [this]() -> QFileDialog& { return main->SaveDialog1(); }};
        auto f = std::make_unique<TPRecord>(links, *rec, main.get());
        f->Controls().SampleTime->setValue(99);
        return f;
    }

    static std::vector<std::string>& Exceptions() {
        static std::vector<std::string> seen;
        return seen;
    }

    void UseSettings(int32_t Code) {
        state.Settings.ProtocolCode = Code;
        DecodeProtocolCode(state.Settings);
    }

    FrameMode Framing() const {
        return state.Settings.CommMode == CommMode::Rtu ? FrameMode::Rtu : FrameMode::Ascii;
    }

    // A station on the line in the framing in force, its PV at Pv tenths.
    void AddStation(uint8_t Address, uint16_t Pv, const FaultSet& Faults = {}) {
        StationOptions options;
        options.Address = Address;
        options.Format.Mode = Framing();
        options.Registers = {{0x4700, Pv}};
        options.Faults = Faults;
        bus.AddStation(MakeStation(options));
        bus.Start();
    }

    // The address boxes of devices 1-10.
    void Addresses(std::initializer_list<int> Stations) {
        int d = 0;
        for (const int a : Stations) form->findChild<QSpinBox*>(QStringLiteral("ComAddr%1").arg(d++))->setValue(a);
    }

    void RecordInto(const std::string& Name) {
        rec->RecFilePath = dir.filePath(QString::fromStdString(Name)).toStdString();
        rec->RecSaveOn = true;
        rec->RecFileWritten = false;
    }

    // The exchanges that were started have ended: a sweep completed or a
    // device failed (no reply awaited, no RTU gap before the next request).
    bool Settled() {
        return PumpUntil([&] { return !main->Port1().Awaiting(Port1Tool::Recorder) && !form->RtuGap.isActive(); });
    }
    bool Start() {
        form->StartBtClick();
        return Settled();
    }
    bool Tick() {
        form->Timer1Timer();
        return Settled();
    }

    bool LineFree() {
        return PumpUntil([&] { return arbiter.PortOwner() == OwnerFree && main->ComPort1.PortState() == psClosed; });
    }

    // The stations asked, in order.
    std::vector<int> Asked() const {
        std::vector<int> stations;
        for (const RequestRecord& r : bus.Log().Records()) stations.push_back(r.Station);
        return stations;
    }

    std::string FileBytes(const std::string& Name) const {
        std::ifstream in(dir.filePath(QString::fromStdString(Name)).toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    SimBus bus;
    QTemporaryDir dir;
    QtUiRunner runner;
    LinkState state;
    LinkArbiter arbiter;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<RecorderState> rec = std::make_unique<RecorderState>();
    std::unique_ptr<TPRecord> form;

private:
    static void Keep(const std::exception& e) { Exceptions().push_back(e.what()); }
};
