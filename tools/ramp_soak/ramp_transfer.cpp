/*
 * Turns a ramp/soak program into the numbered register writes of a program write, and turns the
 * bytes a read left in the engine's buffer back into a program. It starts either transfer by
 * setting the engine's request flags. StartWrite keeps its own copy of the program and its kind.
 * The engine then calls NextProgramWrite before each request, and that call posts the pending
 * write for the current RampWriteStep through ProgramWriteStep. StartRead records the kind it
 * reads for, and ProgramFromRead decodes RampRawBuffer once the read is done.
 */
#include "tools/ramp_soak/ramp_transfer.h"

#include "monitor/monitor_constants.h"

namespace {
// Model 'G''s settings bytes in a read: step counts, loop counts, links.
constexpr int SettingsBytesLarge = 1024;

// The settings word that write step (or read answer) Index of the models
// other than 'G' carries: the start pattern, then 8 step counts, 8 loop
// counts and 8 links.
int SmallSettingsWord(int Index) {
    // Answer or write step 0 is the start pattern. Each later index i = Index - 1 maps into the
    // large kind's settings-word layout, RampPatternsSmall entries to a block RampPatternsLarge
    // long, so with 8 small patterns Index 9 (i = 8) gives RampStepMaxWord + RampPatternsLarge +
    // 0.
    if (Index == 0) return 0;
    const int i = Index - 1;
    return RampStepMaxWord + RampPatternsLarge * (i / RampPatternsSmall) + i % RampPatternsSmall;
}

// The narrowing is modular, so a set point of -5 goes out as 0xFFFB.
uint16_t Word(int32_t Value) { return static_cast<uint16_t>(Value); }

// A step's set point on the first of its two write steps, its time on the
// second.
int32_t StepValue(const RampProgram& Program, int Offset) {
    // Even offsets are set points and odd ones are times of the same step, so offset 4 is
    // SetPoint[2] and offset 5 is StepTime[2].
    return Offset % 2 == 0 ? Program.SetPoint[Offset / 2] : Program.StepTime[Offset / 2];
}
}  // namespace

int ProgramWriteSteps(RampKind Kind) { return Kind == RampKind::Large ? RampWriteStepsG : RampWriteSteps; }

RampWriteRequest ProgramWriteStep(const RampProgram& Program, RampKind Kind, int Step) {
    // Registers run on from RampSettingsRegister by step number: the first RampSettingsAnswers
    // steps carry settings words and the rest the set-point/time pairs, and this kind has no
    // closing write.
    if (Kind == RampKind::Small) {
        const uint16_t reg = static_cast<uint16_t>(RampSettingsRegister + Step);
        if (Step <= RampSettingsAnswers - 1) return {reg, Word(SettingsWord(Program, SmallSettingsWord(Step)))};
        return {reg, Word(StepValue(Program, Step - RampSettingsAnswers))};
    }
    // Start pattern and start step have registers of their own. Settings word Step then lands at
    // RampSettingsRegisterLarge offset by Step - RampStepMaxWord, followed by 2 * RampMostSteps
    // set-point/time values and, on the last step, a 1 to RampWriteEndRegister.
    if (Step == 0) return {RampSettingsRegister, Word(Program.StartPattern)};
    if (Step == 1) return {RampStartStepRegister, Word(Program.StartStep)};
    if (Step < RampSettingsWords)
        return {static_cast<uint16_t>(RampSettingsRegisterLarge + Step - RampStepMaxWord),
                Word(SettingsWord(Program, Step))};
    const int offset = Step - RampSettingsWords;
    if (offset < 2 * RampMostSteps)
        return {static_cast<uint16_t>(RampStepsRegisterLarge + offset), Word(StepValue(Program, offset))};
    return {RampWriteEndRegister, 1};
}

RampReadResult ProgramFromRead(const MonitorState& State, RampKind Kind) {
    const auto& raw = State.RampRawBuffer;
    RampReadResult result;
    RampProgram& program = result.Program;
    TakeSteps(raw, Kind, program);
    if (Kind == RampKind::Large) {
        // Large reads hold each settings word as a single byte from SettingsBytesLarge on, while
        // small reads hold two bytes, high first, from RampSettingsByte.
        for (int w = RampStepMaxWord; w < RampSettingsWords; ++w)
            SetSettingsWord(program, w, raw[SettingsBytesLarge + w - RampStepMaxWord]);
        program.StartPattern = State.Mirror.RampStartPattern;
        program.StartStep = State.Mirror.RampStartStep;
    } else {
        for (int i = 0; i < RampSettingsAnswers; ++i) {
            const int at = RampSettingsByte + 2 * i;
            SetSettingsWord(program, SmallSettingsWord(i), raw[at] << 8 | raw[at + 1]);
        }
    }
    // The program is returned even when a value is out of range; OutOfRange names the first such
    // value so the caller can decide.
    result.OutOfRange = FirstOutOfRange(program, Kind);
    return result;
}

std::optional<RampKind> RampTransfer::DeviceKind() const {
    // There is no kind while the selected slot does not run; otherwise the slot's model picks the
    // kind.
    if (!SlotRuns(state_, state_.SelectedSlot)) return std::nullopt;
    return RampKindOf(ModelOf(state_, state_.SelectedSlot));
}

std::optional<RampAsk> RampTransfer::Refusal() const {
    const MonitorState& s = state_;
    // A missing device is reported before a running transfer.
    if (!DeviceKind()) return RampAsk::NoDevice;
    if (TransferRunning(s)) return RampAsk::Busy;
    return std::nullopt;
}

RampAsk RampTransfer::StartRead() {
    if (const auto refused = Refusal()) return *refused;
    MonitorState& s = state_;
    readKind_ = *DeviceKind();
    // Both cursors restart at zero so a read does not continue where an earlier one stopped.
    s.UploadIndex = 0;
    s.RampReadIndex = 0;
    // Small models also upload the parameter buffer first from UploadRegisterBC; both kinds then
    // read the program from their own start register.
    if (readKind_ == RampKind::Small) {
        s.UploadRegister = UploadRegisterBC;
        s.UploadRequest = true;
        s.RampReadRegister = RampReadRegister;
    } else {
        s.RampReadRegister = RampReadBaseG;
    }
    s.RampReadRequest = true;
    return RampAsk::Started;
}

RampAsk RampTransfer::StartWrite(const RampProgram& Program, RampKind Kind) {
    if (const auto refused = Refusal()) return *refused;
    MonitorState& s = state_;
    // The kind check comes after the refusals, so a missing or busy device is reported first.
    if (*DeviceKind() != Kind) return RampAsk::OtherModel;
    // Each step takes the pending write: one already waiting would be lost.
    if (s.WritePending) return RampAsk::WriteWaiting;
    writing_ = Program;
    writingKind_ = Kind;
    // The engine walks RampWriteStep from 0, and NextProgramWrite turns each step into the pending
    // write.
    s.RampWriteStep = 0;
    s.RampWriteRequest = true;
    return RampAsk::Started;
}

void RampTransfer::NextProgramWrite() {
    MonitorState& s = state_;
    // Outside 0 .. steps - 1 it posts nothing and leaves any pending write as it is.
    if (s.RampWriteStep < 0 || s.RampWriteStep >= ProgramWriteSteps(writingKind_)) return;
    const RampWriteRequest step = ProgramWriteStep(writing_, writingKind_, s.RampWriteStep);
    s.WriteRegister = step.Register;
    s.WriteValue = step.Value;
    s.WritePending = true;
}
