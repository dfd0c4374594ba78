/*
 * Writes and reads the ramp/soak table file. A byte buffer of the kind's fixed size is filled at
 * that kind's offsets, with the steps going through PutSteps, and is then sealed with the
 * data-file trailer. Reading first checks the size and the trailer, then takes the same offsets
 * back through TakeSteps. It refuses the program when FirstOutOfRange finds a value outside its
 * range.
 */
#include "tools/ramp_soak/ramp_file.h"

#include "tools/file_trailer.h"

namespace {
// Where each part lies in a file of each kind.
struct FileLayout {
    size_t Steps, StepMax, LoopCount, Link, StartPattern;
};
// 8x8: step counts at 0, loop counts at 8, links at 16, 64 steps of 4 bytes from 24 to 279, and
// the start pattern at 280.
constexpr FileLayout SmallLayout{24, 0, 8, 16, 280};
// 16x16: 256 steps of 4 bytes fill 0 .. 1023, then step counts at 1024, loop counts at 1040, links
// at 1056, the start pattern at 1072 and the start step at 1073.
constexpr FileLayout LargeLayout{0, 1024, 1040, 1056, 1072};
constexpr size_t StartStepLarge = 1073;

const FileLayout& LayoutOf(RampKind Kind) { return Kind == RampKind::Large ? LargeLayout : SmallLayout; }

// Only the low byte is stored, so 300 would be written as 44.
uint8_t LowByte(int32_t Value) { return static_cast<uint8_t>(Value & 0xFF); }
}  // namespace

size_t RampFileSize(RampKind Kind) { return Kind == RampKind::Large ? RampFileSizeLarge : RampFileSizeSmall; }

std::vector<uint8_t> BuildRampFile(const RampProgram& Program, RampKind Kind) {
    const FileLayout& at = LayoutOf(Kind);
    const int n = PatternsOf(Kind);
    // The buffer starts zero-filled, so any byte no field covers is written as 0.
    std::vector<uint8_t> file(RampFileSize(Kind));
    for (int p = 0; p < n; ++p) {
        file[at.StepMax + p] = LowByte(Program.StepMax[p]);
        file[at.LoopCount + p] = LowByte(Program.LoopCount[p]);
        file[at.Link + p] = LowByte(Program.LinkPattern[p]);
    }
    PutSteps(Program, Kind, std::span(file).subspan(at.Steps));
    file[at.StartPattern] = LowByte(Program.StartPattern);
    if (Kind == RampKind::Large) file[StartStepLarge] = LowByte(Program.StartStep);
    PutDataFileTrailer(file);
    return file;
}

std::optional<RampProgram> ParseRampFile(std::span<const uint8_t> Bytes, RampKind Kind) {
    if (Bytes.size() != RampFileSize(Kind) || !HasDataFileTrailer(Bytes)) return std::nullopt;
    const FileLayout& at = LayoutOf(Kind);
    RampProgram program;
    for (int p = 0; p < PatternsOf(Kind); ++p) {
        program.StepMax[p] = Bytes[at.StepMax + p];
        program.LoopCount[p] = Bytes[at.LoopCount + p];
        program.LinkPattern[p] = Bytes[at.Link + p];
    }
    TakeSteps(Bytes.subspan(at.Steps), Kind, program);
    program.StartPattern = Bytes[at.StartPattern];
    if (Kind == RampKind::Large) program.StartStep = Bytes[StartStepLarge];
    // A single bad value refuses the whole file.
    if (FirstOutOfRange(program, Kind)) return std::nullopt;
    return program;
}
