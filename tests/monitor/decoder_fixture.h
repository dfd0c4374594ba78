#pragma once
// The state a decoder test starts from: one running, selected controller,
// and the words of its answer to a stage.
#include <initializer_list>

#include "monitor/monitor_state.h"
#include "tests/monitor/fake_panel.h"

struct DecoderFixture {
    // A fresh state with Slot running a controller of the model, selected
    // and polled, one decimal.
    void Start(uint8_t Model, int Slot) {
        s = MonitorState{};
        s.SlotRunning[Slot] = true;
        s.RunningCount = 1;
        s.ModelLetter[Slot] = Model;
        s.SelectedSlot = s.PolledSlot = static_cast<uint16_t>(Slot);
        s.DecimalPoint[Slot] = 1;
    }
    // The answer of the stage for the slot polled.
    void Words(int Stage, std::initializer_list<uint32_t> W, int Slot) {
        s.PollStage = static_cast<uint16_t>(Stage);
        s.PolledSlot = static_cast<uint16_t>(Slot);
        s.RxWords = {};
        int i = 0;
        for (uint32_t w : W) s.RxWords[i++] = w;
    }
    MonitorState s;
    FakePanel panel;
};
