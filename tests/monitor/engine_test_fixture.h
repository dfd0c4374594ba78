#pragma once
// The monitor's engine on a fake line: the test hands in the reply bytes
// and runs out the timers.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "app/comm_settings.h"
#include "app/frame_helpers.h"
#include "monitor/monitor_engine.h"
#include "monitor/monitor_hooks.h"
#include "monitor/monitor_state.h"
#include "monitor/request_engine.h"
#include "platform/exception_display.h"
#include "serial/triggers.h"
#include "tests/monitor/engine_fakes.h"
#include "tests/support/fake_clock.h"
#include "tests/monitor/script_scheduler.h"

// The fake line, view and hooks; the engine's parts come with each rig.
struct FakeLineParts {
    FakeLineParts() {
        SetExceptionDisplay(&Keep);
        Shown().clear();
    }
    ~FakeLineParts() { SetExceptionDisplay(nullptr); }
    FakeLineParts(const FakeLineParts&) = delete;
    FakeLineParts& operator=(const FakeLineParts&) = delete;

    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }

    // Bytes come in, and the engine is told; an answer or a time-out comes
    // only once the request that waited for a quiet line has gone out.
    void Deliver(RequestEngine& Engine, const std::vector<uint8_t>& Bytes) {
        Settle(Engine);
        Stray(Engine, Bytes);
    }
    // Bytes come in at once, whether a request waits or not.
    void Stray(RequestEngine& Engine, const std::vector<uint8_t>& Bytes) {
        line.Receive(Bytes);
        Engine.ComPort1Trigger(TriggerAvailMsg, static_cast<uint16_t>(Bytes.size()),
                               static_cast<uint16_t>(Bytes.size()));
    }
    void TimeOut(RequestEngine& Engine) {
        Settle(Engine);
        Engine.ComPort1Trigger(TriggerTimerMsg, state.ReplyTimerHandle, 0);
    }
    // The line stays quiet until a request that waits for it has gone out.
    void Settle(RequestEngine& Engine) {
        while (gap.running) {
            gap.running = false;
            clock.AdvanceUs(gap.startedUs);
            Engine.GapElapsed();
        }
    }

    // A reply frame from its bytes (station, function, data), in the mode set.
    std::vector<uint8_t> Frame(std::vector<uint8_t> Body) const {
        if (settings.CommMode == CommMode::Rtu) {
            const uint16_t crc = Crc16Modbus(Body);
            Body.push_back(static_cast<uint8_t>(crc & 0xFF));
            Body.push_back(static_cast<uint8_t>(crc >> 8));
            return Body;
        }
        std::string text = ":";
        for (uint8_t b : Body) text += ByteToHex(b);
        text += ByteToHex(AsciiLrc(text)) + "\r\n";
        return {text.begin(), text.end()};
    }
    // The answer to a read of one register: its high and low byte.
    std::vector<uint8_t> OneWord(uint8_t High, uint8_t Low) const { return Frame({1, 0x03, 2, High, Low}); }
    // The echo of the request last sent.
    std::vector<uint8_t> Echo() const { return line.sent.back(); }

    TFakeClock clock;
    CommSettings settings;
    MonitorState state;
    FakeLine line;
    FakeGap gap{clock};
    RecordingView view;
    MonitorHooks hooks;

private:
    static void Keep(const std::exception& e) { Shown().push_back(e.what()); }
};

// The request engine with a scripted scheduler.
struct EngineRig : FakeLineParts {
    explicit EngineRig(std::vector<ScriptStep> Script = {{0x03, 0x4700, 2}}, uint16_t FirstStage = 2)
        : engine(state, settings, line, gap, view, hooks, clock),
          scheduler(state, engine, std::move(Script), FirstStage) {}

    // Slots 0 .. Count - 1 run at stations 1, 2, ...; slot 0 is selected and
    // polled; the port is open and the first request out.
    void Start(CommMode Mode, int Count = 1) {
        settings.CommMode = Mode;
        for (int i = 0; i < Count; ++i) {
            state.SlotRunning[i] = true;
            state.SlotAddress[i] = static_cast<uint16_t>(i + 1);
        }
        state.RunningCount = static_cast<uint16_t>(Count);
        state.SelectedSlot = 0;
        state.PolledSlot = 0;
        EXPECT_TRUE(engine.OpenComPort());
        scheduler.SendNextRequest();
    }

    void Deliver(const std::vector<uint8_t>& Bytes) { FakeLineParts::Deliver(engine, Bytes); }
    void Stray(const std::vector<uint8_t>& Bytes) { FakeLineParts::Stray(engine, Bytes); }
    void TimeOut() { FakeLineParts::TimeOut(engine); }
    void Settle() { FakeLineParts::Settle(engine); }

    RequestEngine engine;
    ScriptScheduler scheduler;
};

// The whole engine: request engine, poll scheduler and device slots.
struct SlotsRig : FakeLineParts {
    explicit SlotsRig(CommMode Mode = CommMode::Ascii) : engine(state, settings, line, gap, view, hooks, clock) {
        settings.CommMode = Mode;
        engine.Requests.ResetMonitorState();
    }

    void Deliver(const std::vector<uint8_t>& Bytes) { FakeLineParts::Deliver(engine.Requests, Bytes); }
    void Stray(const std::vector<uint8_t>& Bytes) { FakeLineParts::Stray(engine.Requests, Bytes); }
    void TimeOut() { FakeLineParts::TimeOut(engine.Requests); }
    void Settle() { FakeLineParts::Settle(engine.Requests); }

    MonitorEngine engine;
};
