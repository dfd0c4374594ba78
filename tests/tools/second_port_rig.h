#pragma once
// The main window's second port with COM1 on a simulated line, for the tool
// windows that use it, on the offscreen platform.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/com_list.h"
#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/link_state.h"
#include "app/main_form.h"
#include "app/tool_links.h"
#include "platform/exception_display.h"
#include "platform/port_catalog.h"
#include "platform/qt_ui_runner.h"
#include "sim/sim_bus.h"
#include "sim/tcsim_options.h"
#include "tests/support/event_loop.h"

// Settings words for COM1: 9600 7E1 ASCII, 9600 8N1 RTU.
inline constexpr int32_t Com1Ascii9600 = 0x124;
inline constexpr int32_t Com1Rtu9600 = 0x1A2;

class SecondPortRig : public testing::Test {
protected:
    SecondPortRig() {
        SetExceptionDisplay(&Keep);
        Exceptions().clear();
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        main = std::make_unique<TMainForm>(state, arbiter, PortCatalog("1=" + bus.SlavePath(), "/nonexistent", "/dev"),
                                           dir.path().toStdString());
    }
    // The tool's window, a member of the test, is gone by now.
    ~SecondPortRig() override {
        main.reset();
        bus.Stop();
        unsetenv("TCCOMM_PORTS");
    }

    // What the main window hands its tool windows.
    ToolLinks Links() {
        return {state, arbiter, main->ComPort1, main->Port1(), main->Gate1(),
                [this]() -> QFileDialog& { return main->OpenDialog1(); },
                [this]() -> QFileDialog& { return main->SaveDialog1(); }};
    }

    // COM1 is the device at Path from now on, for the tools and their messages.
    void PointCom1At(const std::string& Path) {
        setenv("TCCOMM_PORTS", ("1=" + Path).c_str(), 1);
        FillComList(state, PortCatalog("1=" + Path, "/nonexistent", "/dev"));
    }

    void UseSettings(int32_t Code) {
        state.Settings.ProtocolCode = Code;
        DecodeProtocolCode(state.Settings);
    }

    // The port closed and the line given back.
    bool LineFree() {
        return PumpUntil([&] { return arbiter.PortOwner() == OwnerFree && main->ComPort1.PortState() == psClosed; });
    }

    // What the standard exception display was given.
    static std::vector<std::string>& Exceptions() {
        static std::vector<std::string> seen;
        return seen;
    }

    SimBus bus;
    QTemporaryDir dir;
    QtUiRunner runner;
    LinkState state;
    LinkArbiter arbiter;
    std::unique_ptr<TMainForm> main;

private:
    static void Keep(const std::exception& e) { Exceptions().push_back(e.what()); }
};
