// The monitor window's port on COM1, a device name behind which simulated
// controllers come and go: what the user is told when the port will not
// open or its device goes, and that the window works again afterwards.
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/message_strings.h"
#include "monitor/monitor_form.h"
#include "platform/exception_display.h"
#include "platform/qt_ui_runner.h"
#include "sim/controller_models.h"
#include "tests/support/device_holder.h"
#include "tests/support/event_loop.h"
#include "tests/support/open_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vanishing_line.h"

namespace {
// A test fixture that gives the monitor window a COM1 backed by a simulated line whose device can
// be held, pulled and plugged back, with one model B controller at station 1. Construction points
// the TCCOMM_PORTS variable and the link state at the line's path, routes every displayed
// exception into Shown(), and shows the form; destruction closes it and removes the variable.
// Members are built in declaration order, so dir precedes line, and state, link and arbiter
// precede form, which takes them.
class MonitorPort : public testing::Test {
protected:
    MonitorPort() {
        SetExceptionDisplay(&Keep);
        // Shown() is static and outlives each test, so it is emptied here.
        Shown().clear();
        setenv("TCCOMM_PORTS", ("1=" + line.Path()).c_str(), 1);
        link.ComPresent[1] = true;
        link.ComPath[1] = line.Path();
        link.Settings.ProtocolCode = 0x124;
        // Derives the settings from ProtocolCode, so it must follow that assignment.
        DecodeProtocolCode(link.Settings);
        form.show();
    }
    ~MonitorPort() override {
        form.close();
        unsetenv("TCCOMM_PORTS");
    }

    // Keep is a plain function pointer with no fixture object, so messages are kept in a
    // function-local static.
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }

    QPushButton& Connect() { return *form.findChild<QPushButton*>(QStringLiteral("RunBt0")); }

    // The slot was refused or stopped, and the line is free.
    bool Stopped() {
        // All three conditions must hold: a slot can stop before the arbiter or the port lets go
        // of the line.
        return PumpUntil([&] {
            return !state.SlotRunning[0] && arbiter.Free() && form.ComPort1.PortState() == psClosed;
        });
    }

    std::string Label() const { return "COM1 (" + line.Path() + "): "; }

    TempDir dir{"monitor-port"};
    VanishingLine line{dir.Path(), [](SimBus& Bus) {
                           Bus.AddStation(MakeController(1, LineFormat{}, ControllerModel::B));
                       }};
    QtUiRunner runner;
    LinkState link;
    LinkArbiter arbiter;
    MonitorState state;
    TPMonitor form{state, link, arbiter};

private:
    static void Keep(const std::exception& e) { Shown().push_back(e.what()); }
};
}  // namespace

TEST_F(MonitorPort, APortThatWillNotOpenIsNamedWithItsDeviceAsEveryToolNamesIt) {
    {
        DeviceHolder other(line.Path());
        ASSERT_TRUE(other.Holding());
        Connect().click();
        ASSERT_TRUE(Stopped());
        EXPECT_EQ(Shown(), std::vector<std::string>{Label() + "ie_Open - device already open" +
                                                    " (in use by another program: " + DeviceHolder::Program() +
                                                    ", process " + std::to_string(other.Pid()) + ")"});
    }
    // Emptied so the second expectation sees only the message from the pulled device.
    Shown().clear();
    line.Pull();
    Connect().click();
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(Shown(), std::vector<std::string>{Label() + "ie_BadId - Specified comport doesn't exist"});
}

TEST_F(MonitorPort, ADeviceGoneMidPollIsToldOnceTheSlotStopsAndItWorksOnceBack) {
    Connect().click();
    // Five logged requests show polling was under way before the device goes.
    ASSERT_TRUE(PumpUntil([&] { return line.Bus().Log().Records().size() >= 5; }));
    // Taken while plugged, so the name can still be checked after Pull.
    const std::string device = line.Device();
    line.Pull();
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(state.RunningCount, 0);
    EXPECT_EQ(Connect().text(), QString::fromUtf8(MsgConnect));
    // Nothing of the program holds the device, so it comes back under its name.
    EXPECT_EQ(FilesOpenOn(device), 0);
    // Waits on after the stop, so that a repeated message would show up in Shown().
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(Shown(), std::vector<std::string>{Label() + MsgDeviceGone});

    line.Plug();
    Connect().click();
    EXPECT_TRUE(PumpUntil([&] { return line.Bus().Log().Records().size() >= 5; }));
    EXPECT_TRUE(state.SlotRunning[0]);
    // Reconnecting added no message to the one already shown.
    EXPECT_EQ(Shown().size(), 1u);
}
