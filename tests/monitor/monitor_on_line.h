#pragma once
// The monitor window on COM1, 9600 7E1 ASCII, which is a pseudo-terminal
// served by simulated controllers.
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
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

    // A controller of the model at station 1, its slot connected as the
    // user does and its page read.
    void Connect(ControllerModel Model) {
        bus.AddStation(MakeController(1, LineFormat{}, Model));
        bus.Start();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        link.Settings.ProtocolCode = 0x124;
        DecodeProtocolCode(link.Settings);
        form.show();
        Control<QPushButton>("RunBt0")->click();
        ASSERT_TRUE(PumpUntil([&] { return !Control<QWidget>("ParaPL")->isHidden() && PageRead(state); }));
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
