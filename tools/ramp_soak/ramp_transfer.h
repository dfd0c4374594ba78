#pragma once
// The ramp/soak editor's side of a program transfer with the monitor's
// selected device: it sets the engine's request flags, gives the engine
// each write step as it asks, and takes the program out of what a read
// brought. The engine sends and checks the frames. Widget-free.
#include <cstdint>
#include <optional>
#include <string>

#include "monitor/monitor_state.h"
#include "tools/ramp_soak/ramp_program.h"

enum class RampAsk {
    Started,
    // No device is selected in the monitor.
    NoDevice,
    // A transfer of the parameter buffer or of a program runs: they share
    // the engine's cursors and buffers.
    Busy,
    // A write: the engine's one pending write is taken and has not gone yet.
    WriteWaiting,
    // A write: the program is of the other kind than the device's.
    OtherModel,
};

struct RampWriteRequest {
    uint16_t Register;
    uint16_t Value;  // a negative set point as its two's complement
    bool operator==(const RampWriteRequest&) const = default;
};

// Steps of a program write: 153, or 563 for model 'G'.
int ProgramWriteSteps(RampKind Kind);
// Register and value of write step Step (0 .. steps - 1).
RampWriteRequest ProgramWriteStep(const RampProgram& Program, RampKind Kind, int Step);

struct RampReadResult {
    RampProgram Program;
    // The first value out of its range, named: the program is not taken.
    std::optional<std::string> OutOfRange;
};

// The program a read of Kind left in the engine's RampRawBuffer; model 'G''s
// start pattern and step, which its read reads after the programs, are in
// the monitor's mirror of their registers.
RampReadResult ProgramFromRead(const MonitorState& State, RampKind Kind);

class RampTransfer {
public:
    explicit RampTransfer(MonitorState& State) : state_(State) {}

    // The kind of the device selected in the monitor, when one runs.
    std::optional<RampKind> DeviceKind() const;

    // "Read Setting": the selected device's programs into RampRawBuffer
    // (the models other than 'G' give their parameter image first, then
    // the program image and the settings).
    RampAsk StartRead();
    RampKind ReadKind() const { return readKind_; }
    // "Write": the program as it is now, so that an edit meanwhile does not
    // mix into what the controller gets.
    RampAsk StartWrite(const RampProgram& Program, RampKind Kind);
    // Before each request choice while the write runs: the pending write of
    // the current step.
    void NextProgramWrite();

private:
    // Why a transfer cannot start now, if it cannot.
    std::optional<RampAsk> Refusal() const;

    MonitorState& state_;
    RampKind readKind_ = RampKind::Small;
    RampProgram writing_;
    RampKind writingKind_ = RampKind::Small;
};
