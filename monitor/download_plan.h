#pragma once
// Writing a parameter buffer back into a controller: the plan of single
// register writes per model, with the steps a buffer or a device version
// leaves out. Widget-free; the monitor's download and the device copy step
// through it.
#include <cstdint>

#include "monitor/buffer_version.h"

// The controller written to.
struct DownloadTarget {
    uint8_t Model = 0;       // 'A', 'B', 'C' or 'G'
    uint16_t Firmware = 0;   // high byte major, low byte minor (BCD)
    uint32_t OptionsG = 0;   // model 'G': its option word (register 0x1180)
    bool Unlocked = false;   // the unlock write was answered and no write went since
};

struct DownloadStep {
    enum class Action {
        Write,   // write Value to Register
        Unlock,  // the unlock write goes first, then the step is planned again
        End,     // no step is left
    };
    Action What = Action::End;
    int Step = 0;  // the step number, moved on past the steps left out
    uint16_t Register = 0;
    uint16_t Value = 0;
    bool operator==(const DownloadStep&) const = default;
};

// The steps of a download to a controller of the model ('A' 21, 'B' 99, 'C'
// 27, 'G' 108); 0 for a model with no plan.
int DownloadStepCount(uint8_t Model);

// What step Step (or the first after it that is not left out) writes.
DownloadStep PlanDownloadStep(const ParameterBytes& Buffer, const DownloadTarget& Target, int Step);
