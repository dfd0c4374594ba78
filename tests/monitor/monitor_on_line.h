#pragma once
// The monitor window on COM1, 9600 7E1 ASCII, which is a pseudo-terminal
// served by simulated controllers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "monitor/monitor_form.h"
#include "monitor/parameter_page.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/support/event_loop.h"

class MonitorOnLine : public testing::Test {
protected:
    ~MonitorOnLine() override {
        form.close();
        unsetenv("TCCOMM_PORTS");
    }

    template <class T>
    T* Control(const std::string& Name) {
        T* control = form.findChild<T*>(QString::fromStdString(Name));
        EXPECT_NE(control, nullptr) << Name;
        return control;
    }

    // Controllers of these models at stations 1, 2, ... on the line, each
    // set up as Prepare says before the line is served; the window shown.
    void Serve(std::initializer_list<ControllerModel> Models,
               const std::function<void(uint8_t Address, Station&)>& Prepare = {}) {
        uint8_t address = 1;
        for (ControllerModel model : Models) {
            Station s = MakeController(address, LineFormat{}, model);
            if (Prepare) Prepare(address, s);
            bus.AddStation(std::move(s));
            ++address;
        }
        bus.Start();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;
        DecodeProtocolCode(link.Settings);
        form.show();
    }

    // The slot set to the station and connected as the user does; its
    // controller identified.
    void ConnectSlot(int Slot, uint8_t Address) {
        const std::string n = std::to_string(Slot);
        Control<QSpinBox>("ComAddr" + n)->setValue(Address);
        Control<QPushButton>("RunBt" + n)->click();
        ASSERT_TRUE(PumpUntil(
            [&] { return state.SlotRunning[Slot] && !state.SlotNeedsIdent[Slot] && state.PollStage >= 2; }));
    }

    // The selected controller's page has been read and is shown.
    bool PageShown() { return !Control<QWidget>("ParaPL")->isHidden() && PageRead(state); }

    // The slot selected by a click on its address panel, and its page read.
    void Select(int Slot) {
        QTest::mouseClick(Control<QLabel>("Adr" + std::to_string(Slot) + "Lb"), Qt::LeftButton);
        ASSERT_EQ(state.SelectedSlot, Slot);
        ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    }

    // A controller of the model at station 1, its slot connected as the
    // user does and its page read.
    void Connect(ControllerModel Model) {
        Serve({Model});
        ConnectSlot(0, 1);
        ASSERT_TRUE(PumpUntil([&] { return PageShown(); }));
    }

    // Polling has gone on for a whole round and more of the slot: a write
    // queued by then has been sent, and a stage of each kind answered.
    void LetPollingGoOn(int Slot = 0) {
        const uint32_t sent = state.ExecCount[Slot];
        ASSERT_TRUE(PumpUntil([&] { return state.ExecCount[Slot] > sent + 12; }));
    }

    // A value typed into an edit that shows another, and Enter.
    void Enter(const std::string& Edit, const QString& Text) {
        auto* edit = Control<QLineEdit>(Edit);
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The register writes the controller was sent, of Register or of any.
    int WritesOf(int Register = -1) const {
        int n = 0;
        for (const RequestRecord& r : bus.Log().Records())
            n += r.Function == 0x06 && (Register < 0 || r.Address == Register);
        return n;
    }

    SimBus bus;
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form{state, link, arbiter};
};
