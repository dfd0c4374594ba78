// The editor's side of a program transfer: the write map of each kind, the
// requests it sets for the engine, and the program a read leaves.
#include "tools/ramp_soak/ramp_transfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/ramp_fixture.h"

namespace {
// Collects the requests ProgramWriteStep gives for steps 0 up to ProgramWriteSteps(Kind) - 1, so
// element s is the write of step s and the vector's size is the kind's step count.
std::vector<RampWriteRequest> WriteMap(const RampProgram& P, RampKind Kind) {
    std::vector<RampWriteRequest> out;
    for (int s = 0; s < ProgramWriteSteps(Kind); ++s) out.push_back(ProgramWriteStep(P, Kind, s));
    return out;
}

// Keeps the low 16 bits of a signed value as two's complement, so -255 becomes 0xFF01 and 123
// stays 123; set points go through it since they may be negative.
uint16_t W(int32_t V) { return static_cast<uint16_t>(V); }

// A monitor state with slot 1 alone running and selected and Model as its letter; in these tests
// 'B' and 'C' lead to the small kind and 'G' to the large one.
MonitorState Selected(uint8_t Model) {
    MonitorState s;
    s.SlotRunning[1] = true;
    s.RunningCount = 1;
    s.SelectedSlot = 1;
    s.ModelLetter[1] = Model;
    return s;
}
}  // namespace

// 153 = one start pattern, eight each of step max, loop count and link pattern (25), then 64 steps
// of set point and step time (128); 0x4767 + 152 is 0x47FF.
TEST(RampTransfer, TheSmallWriteMapGoesFrom0x4767To0x47FFInOrder) {
    const RampProgram p = SampleProgram(RampKind::Small);
    const auto map = WriteMap(p, RampKind::Small);
    ASSERT_EQ(map.size(), 153u);
    for (int s = 0; s < 153; ++s) EXPECT_EQ(map[s].Register, 0x4767 + s) << s;
    EXPECT_EQ(map[0].Value, p.StartPattern);
    EXPECT_EQ(map[1].Value, p.StepMax[0]);
    EXPECT_EQ(map[8].Value, p.StepMax[7]);
    EXPECT_EQ(map[9].Value, p.LoopCount[0]);
    EXPECT_EQ(map[16].Value, p.LoopCount[7]);
    EXPECT_EQ(map[17].Value, p.LinkPattern[0]);
    EXPECT_EQ(map[24].Value, p.LinkPattern[7]);
    EXPECT_EQ(map[25].Value, W(p.SetPoint[0]));
    EXPECT_EQ(map[26].Value, p.StepTime[0]);
    // A set point of -25.5 goes out as 0xFF01.
    EXPECT_EQ(map[25 + 2 * 3].Value, 0xFF01);
    EXPECT_EQ(map[152].Value, p.StepTime[63]);
}

// 563 = start pattern to 0x4767, 7 to 0x4760, 48 pattern settings at 0x1400..0x142F, 512 step
// words at 0x1200..0x13FF, and last 1 to 0x1129.
TEST(RampTransfer, TheLargeWriteMapEndsWith1To0x1129) {
    const RampProgram p = SampleProgram(RampKind::Large);
    const auto map = WriteMap(p, RampKind::Large);
    ASSERT_EQ(map.size(), 563u);
    EXPECT_EQ(map[0], (RampWriteRequest{0x4767, W(p.StartPattern)}));
    EXPECT_EQ(map[1], (RampWriteRequest{0x4760, 7}));
    for (int s = 2; s < 50; ++s) EXPECT_EQ(map[s].Register, 0x13FE + s) << s;
    EXPECT_EQ(map[2].Value, p.StepMax[0]);
    EXPECT_EQ(map[17].Value, p.StepMax[15]);
    EXPECT_EQ(map[18].Value, p.LoopCount[0]);
    EXPECT_EQ(map[34].Value, p.LinkPattern[0]);
    EXPECT_EQ(map[49].Value, p.LinkPattern[15]);
    for (int s = 50; s < 562; ++s) EXPECT_EQ(map[s].Register, 0x11CE + s) << s;
    EXPECT_EQ(map[50].Value, W(p.SetPoint[0]));
    EXPECT_EQ(map[51].Value, p.StepTime[0]);
    // Step words begin at index 50, two per step, so 50 + 6 is step 3's set point.
    EXPECT_EQ(map[50 + 6].Value, 0xFF01);
    EXPECT_EQ(map[561].Value, p.StepTime[255]);
    EXPECT_EQ(map[562], (RampWriteRequest{0x1129, 1}));
}

// RampTransfer acts on the MonitorState passed to it, so the requests it sets show in that state.
TEST(RampTransfer, StartsSetTheEnginesRequestsUnlessSomethingStandsInTheWay) {
    MonitorState small = Selected('B');
    RampTransfer t(small);
    EXPECT_EQ(t.StartRead(), RampAsk::Started);
    EXPECT_TRUE(small.UploadRequest);
    EXPECT_EQ(small.UploadRegister, 0x474C);
    EXPECT_EQ(small.RampReadRegister, 0x474D);
    EXPECT_TRUE(small.RampReadRequest);
    EXPECT_EQ(t.ReadKind(), RampKind::Small);
    // One transfer at a time.
    EXPECT_EQ(t.StartRead(), RampAsk::Busy);
    EXPECT_EQ(t.StartWrite(SampleProgram(RampKind::Small), RampKind::Small), RampAsk::Busy);

    // For a 'G' device a read sets no upload request and starts at 0x1200, where the large map's
    // step words begin.
    MonitorState g = Selected('G');
    RampTransfer tg(g);
    EXPECT_EQ(tg.StartRead(), RampAsk::Started);
    EXPECT_FALSE(g.UploadRequest);
    EXPECT_EQ(g.RampReadRegister, 0x1200);
    EXPECT_EQ(tg.ReadKind(), RampKind::Large);

    // Each case starts from a fresh 'G' state, changes one thing and asks for one write;
    // RampWriteRequest must be set exactly when the answer is Started, so a refusal leaves no
    // request behind.
    const struct {
        const char* what;
        void (*set)(MonitorState&);
        RampKind kind;
        RampAsk asked;
    } cases[] = {
        {"no device", [](MonitorState& s) { s.SlotRunning[1] = false; }, RampKind::Large, RampAsk::NoDevice},
        {"upload", [](MonitorState& s) { s.UploadActive = true; }, RampKind::Large, RampAsk::Busy},
        {"download", [](MonitorState& s) { s.DownloadActive = true; }, RampKind::Large, RampAsk::Busy},
        {"menu read all", [](MonitorState& s) { s.MenuReadAllRequest = true; }, RampKind::Large, RampAsk::Busy},
        {"pending write", [](MonitorState& s) { s.WritePending = true; }, RampKind::Large, RampAsk::WriteWaiting},
        {"other kind", [](MonitorState&) {}, RampKind::Small, RampAsk::OtherModel},
        {"writes", [](MonitorState&) {}, RampKind::Large, RampAsk::Started},
    };
    for (const auto& c : cases) {
        MonitorState s = Selected('G');
        c.set(s);
        RampTransfer w(s);
        EXPECT_EQ(w.StartWrite(SampleProgram(RampKind::Large), c.kind), c.asked) << c.what;
        EXPECT_EQ(s.RampWriteRequest, c.asked == RampAsk::Started) << c.what;
    }
}

// p is changed right after StartWrite, and the writes are expected to show the program as it was
// when the write started.
TEST(RampTransfer, EachWriteStepTakesThePendingWriteFromTheProgramAsItWasAtTheStart) {
    MonitorState s = Selected('C');
    RampTransfer t(s);
    RampProgram p = SampleProgram(RampKind::Small);
    ASSERT_EQ(t.StartWrite(p, RampKind::Small), RampAsk::Started);
    p.StartPattern = 2;
    // The test stands in for the engine: it sets the step the engine would be on, then asks for
    // that step's single register write.
    s.RampWriteStep = 0;
    t.NextProgramWrite();
    EXPECT_TRUE(s.WritePending);
    EXPECT_EQ(s.WriteRegister, 0x4767);
    EXPECT_EQ(s.WriteValue, SampleProgram(RampKind::Small).StartPattern);
    // Step 3's set point, -25.5.
    s.RampWriteStep = 31;
    t.NextProgramWrite();
    // Index 31 is 25 + 2 × 3, so the register is 0x4767 + 31 and the word is step 3's set point
    // through W.
    EXPECT_EQ(s.WriteRegister, 0x4767 + 31);
    EXPECT_EQ(s.WriteValue, 0xFF01);
}

TEST(RampTransfer, AReadIsTakenFromTheRawBufferAndItsValuesChecked) {
    // Model 'G': steps as words, then one byte per setting; the start
    // pattern and step as the monitor last read them.
    MonitorState g = Selected('G');
    const RampProgram want = SampleProgram(RampKind::Large);
    // For 'G' the 256 steps take two 2-byte words each, bytes 0..1023, so the three 16-byte
    // settings lists start at 1024, 1040 and 1056.
    PutSteps(want, RampKind::Large, g.RampRawBuffer);
    for (int p = 0; p < 16; ++p) {
        g.RampRawBuffer[1024 + p] = static_cast<uint8_t>(want.StepMax[p]);
        g.RampRawBuffer[1040 + p] = static_cast<uint8_t>(want.LoopCount[p]);
        g.RampRawBuffer[1056 + p] = static_cast<uint8_t>(want.LinkPattern[p]);
    }
    g.Mirror.RampStartPattern = static_cast<uint16_t>(want.StartPattern);
    g.Mirror.RampStartStep = static_cast<uint16_t>(want.StartStep);
    RampReadResult read = ProgramFromRead(g, RampKind::Large);
    EXPECT_EQ(read.Program, want);
    EXPECT_EQ(read.OutOfRange, std::nullopt);
    // Pattern 4's loop count set to 120 is reported with the index as stored, the field and the
    // value.
    g.RampRawBuffer[1040 + 4] = 120;
    EXPECT_EQ(ProgramFromRead(g, RampKind::Large).OutOfRange, "Pat. 4 Loop Count 120");
    // Put back, so the next check can fail only on the start step, which 16 puts out of range.
    g.RampRawBuffer[1040 + 4] = 0;
    g.Mirror.RampStartStep = 16;
    EXPECT_EQ(ProgramFromRead(g, RampKind::Large).OutOfRange, "Start Step 16");

    // The others: the program image, then the settings registers' words.
    MonitorState b = Selected('B');
    const RampProgram small = SampleProgram(RampKind::Small);
    PutSteps(small, RampKind::Small, b.RampRawBuffer);
    // Writes a big-endian word at 260 + 2 × Index: index 0 is the start pattern, 1..8 step max,
    // 9..16 loop count, 17..24 link pattern.
    const auto word = [&](int Index, int32_t Value) {
        b.RampRawBuffer[260 + 2 * Index] = static_cast<uint8_t>(Value >> 8);
        b.RampRawBuffer[261 + 2 * Index] = static_cast<uint8_t>(Value);
    };
    word(0, small.StartPattern);
    for (int p = 0; p < 8; ++p) {
        word(1 + p, small.StepMax[p]);
        word(9 + p, small.LoopCount[p]);
        word(17 + p, small.LinkPattern[p]);
    }
    read = ProgramFromRead(b, RampKind::Small);
    EXPECT_EQ(read.Program, small);
    EXPECT_EQ(read.OutOfRange, std::nullopt);
    // A high byte makes a value out of range, whatever its low byte.
    word(20, 0x0103);
    EXPECT_EQ(ProgramFromRead(b, RampKind::Small).OutOfRange, "Pat. 3 Link Pat. 259");
}
