#pragma once
// The monitor's engine on the real serial layer: its port on COM1, which is
// a pseudo-terminal served by simulated controllers. The layer's clock is a
// fake one, so a reply time-out comes exactly when the test moves the clock
// on, and no test waits for one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/comm_settings.h"
#include "app/link_arbiter.h"
#include "app/qt_line_timer.h"
#include "monitor/com_port_line.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "monitor/request_engine.h"
#include "platform/exception_display.h"
#include "platform/qt_ui_runner.h"
#include "serial/com_port.h"
#include "sim/controller_models.h"
#include "sim/sim_bus.h"
#include "tests/monitor/engine_fakes.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"

// Settings words for COM1 at 9600 baud: 7E1 ASCII, 8N1 RTU.
inline constexpr int32_t Com1Ascii = 0x124;
inline constexpr int32_t Com1Rtu = 0x1A2;

inline LineFormat FormatFor(CommMode Mode) {
    LineFormat format;
    format.Mode = Mode == CommMode::Rtu ? FrameMode::Rtu : FrameMode::Ascii;
    format.DataBits = Mode == CommMode::Rtu ? 8 : 7;
    return format;
}

// What the engine works with; each test brings the engine's parts it wants
// and says what the gap timer runs.
struct LinkParts {
    explicit LinkParts(CommMode Mode) : line(port, arbiter, settings), gap([this] { GapElapsed(); }) {
        setenv("TCCOMM_PORTS", ("1=" + bus.SlavePath()).c_str(), 1);
        settings.ProtocolCode = Mode == CommMode::Rtu ? Com1Rtu : Com1Ascii;
        DecodeProtocolCode(settings);
        SetExceptionDisplay(&Keep);
        Shown().clear();
        port.AutoOpen = false;
    }

    // The port's events go to the engine.
    void Deliver(RequestEngine& Engine) {
        port.SetOnTrigger([&Engine](TCustomComPort&, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data) {
            try {
                Engine.ComPort1Trigger(Msg, TriggerHandle, Data);
            } catch (const std::exception& e) {
                Shown().push_back(e.what());
            }
        });
        GapElapsed = [&Engine] { Engine.GapElapsed(); };
    }
    ~LinkParts() {
        port.SetOpen(false);
        bus.Stop();
        SetExceptionDisplay(nullptr);
        unsetenv("TCCOMM_PORTS");
    }
    LinkParts(const LinkParts&) = delete;
    LinkParts& operator=(const LinkParts&) = delete;

    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }

    // A controller of the model at the address, in the line's framing.
    void AddController(uint8_t Address, ControllerModel Model, const FaultSet& Faults = {}) {
        Station station = MakeController(Address, FormatFor(settings.CommMode), Model);
        station.Faults() = Faults;
        bus.AddStation(std::move(station));
        bus.Start();
    }

    // Moves the clock past the reply time-out in force.
    void RunOutReplyTimer() { clock.AdvanceTicks(state.MonitorReplyTicks + 1); }

    // The controller at Station answers the next read of Register Delay
    // late, then in order (FaultSet::LateAnswer).
    void HoldNextAnswer(uint8_t Station, uint16_t Register, std::chrono::milliseconds Delay) {
        held_ = {bus.Log().Records().size(), Register, false};
        bus.Edit(Station, [&](::Station& s) { s.Faults().LateAnswer = FaultSet::LateOnce{Register, Delay}; });
    }
    // For a pump's predicate: while the controller holds the answer back,
    // the request's reply time-out is run out once, as it would come on a
    // real line meanwhile. True once it was.
    bool TimeOutHeldAnswer() {
        if (held_.RunOut) return true;
        if (!state.RequestOutstanding || state.MonitorRxCount != 0) return false;
        const auto log = bus.Log().Records();
        // The request out is the held one, and the controller has seen
        // nothing since.
        if (log.empty() || log.size() <= held_.From) return false;
        const RequestRecord& last = log.back();
        const bool held = last.Function == 0x03 && held_.Register >= last.Address &&
                          held_.Register - last.Address < last.Count &&
                          last.Raw == std::string(state.TxBuf.begin(), state.TxBuf.begin() + state.TxCount);
        bool first = true;
        for (size_t k = held_.From; k + 1 < log.size(); ++k)
            if (log[k].Function == 0x03 && held_.Register >= log[k].Address && held_.Register - log[k].Address < log[k].Count)
                first = false;
        if (!held || !first) return false;
        held_.RunOut = true;
        RunOutReplyTimer();
        return true;
    }

    // The controller at Address falls silent: each request to it times out
    // once it has let the request pass, until Slot is dropped. A request
    // that was on its way when it fell silent may still be answered.
    void SilenceUntilDropped(uint8_t Address, int Slot) {
        bus.Edit(Address, [](::Station& s) { s.Faults().Silent = true; });
        ASSERT_TRUE(PumpUntil([&] {
            if (state.RequestOutstanding && state.AddressedSlot == Slot) {
                const auto log = bus.Log().Records();
                if (!log.empty() && log.back().Station == Address && !log.back().Answered) RunOutReplyTimer();
            }
            return !state.SlotRunning[Slot];
        }));
    }

    SimBus bus;
    QtUiRunner runner;
    TFakeClock clock;
    LinkArbiter arbiter;
    CommSettings settings;
    TComPort port;
    ComPortLine line;
    QtLineTimer gap;
    std::function<void()> GapElapsed;
    RecordingView view;
    MonitorHooks hooks;
    MonitorState state;

private:
    static void Keep(const std::exception& e) { Shown().push_back(e.what()); }

    struct {
        size_t From = 0;
        uint16_t Register = 0;
        bool RunOut = false;
    } held_;
};
