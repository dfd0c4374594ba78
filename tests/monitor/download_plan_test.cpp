// The download plans: which registers each model's download writes, with
// which values, and which steps a buffer or a device version leaves out.
#include "monitor/download_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace {
// One entry of a download as run: an unlock, always with Register and Value zero, or a write of
// Value into Register. The defaulted equality compares all three fields, so a write never equals
// the Unlock constant.
struct Sent {
    bool Unlock;
    uint16_t Register, Value;
    bool operator==(const Sent&) const = default;
};

// Lets gtest print a mismatched send, register and value in hex.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    if (s.Unlock) return os << "unlock";
    return os << std::hex << "0x" << s.Register << "=0x" << s.Value;
}

// The value is cut to 16 bits, so a negative like -5 is expected as 0xFFFB, the form it goes out
// in.
Sent W(uint16_t Register, int Value) { return {false, Register, static_cast<uint16_t>(Value)}; }
const Sent Unlock{true, 0, 0};

// The download as the engine runs it: each step planned, the unlock
// answered before the step is planned again, every write locking again.
std::vector<Sent> Download(const ParameterBytes& B, DownloadTarget T) {
    // Runs the plan to its end. An unlock does not advance the step: the same step is planned
    // again with Unlocked set, and the expectation flags a plan that asks for a second unlock
    // instead of giving its write. A write clears Unlocked and continues after the step the plan
    // returned, which may lie past the one asked for when steps are left out. The guard of 1000
    // stops a plan that never returns End; the longest here, model B at V1.40, takes 159 sends.
    std::vector<Sent> sent;
    int step = 0;
    for (int guard = 0; guard < 1000; ++guard) {
        const DownloadStep s = PlanDownloadStep(B, T, step);
        if (s.What == DownloadStep::Action::End) return sent;
        if (s.What == DownloadStep::Action::Unlock) {
            EXPECT_FALSE(T.Unlocked) << "unlock asked for twice at step " << s.Step;
            sent.push_back(Unlock);
            T.Unlocked = true;
            step = s.Step;
            continue;
        }
        sent.push_back(W(s.Register, s.Value));
        T.Unlocked = false;
        step = s.Step + 1;
    }
    ADD_FAILURE() << "the download never ends";
    return sent;
}

// A buffer whose every byte is its own: byte n = n * 3 + 1.
ParameterBytes Fixture() {
    // 3 is odd, so n * 3 + 1 modulo 256 gives each of the 256 bytes a different value, and a wrong
    // source byte shows as a wrong value; byte 52 holds 157, byte 100 holds 301 - 256 = 45. Bytes
    // past 255 stay zero.
    ParameterBytes b{};
    for (int n = 0; n < 256; ++n) b[n] = static_cast<uint8_t>(n * 3 + 1);
    return b;
}

int Byte(const ParameterBytes& B, int N) { return B[N]; }
// High byte first: SetWord(b, 20, -3000) stores 0xF4 then 0x48, and Word reads back 0xF448, never
// a negative int.
int Word(const ParameterBytes& B, int N) { return B[N] << 8 | B[N + 1]; }
void SetWord(ParameterBytes& B, int N, int Value) {
    B[N] = static_cast<uint8_t>(Value >> 8);
    B[N + 1] = static_cast<uint8_t>(Value);
}
// Model 'G' word k, low byte first.
int WordG(const ParameterBytes& B, int K) { return B[2 * K] | B[2 * K + 1] << 8; }
void SetWordG(ParameterBytes& B, int K, int Value) {
    B[2 * K] = static_cast<uint8_t>(Value);
    B[2 * K + 1] = static_cast<uint8_t>(Value >> 8);
}

// Unlocks are dropped, so counts and orders compare only the registers written.
std::vector<uint16_t> Registers(const std::vector<Sent>& Sends) {
    std::vector<uint16_t> out;
    for (const Sent& s : Sends)
        if (!s.Unlock) out.push_back(s.Register);
    return out;
}

// What the sends hold at some places.
void ExpectAt(const std::vector<Sent>& Sends, const std::vector<std::pair<size_t, Sent>>& Expected) {
    // A failed ASSERT_LT returns from ExpectAt only; the rest of the test still runs.
    for (const auto& [at, sent] : Expected) {
        ASSERT_LT(at, Sends.size());
        EXPECT_EQ(Sends[at], sent) << "send " << at;
    }
}

bool Writes(const std::vector<Sent>& Sends, uint16_t Register) {
    const auto r = Registers(Sends);
    return std::find(r.begin(), r.end(), Register) != r.end();
}
}  // namespace

TEST(DownloadPlan, StepCountsByModel) {
    EXPECT_EQ(DownloadStepCount('A'), 21);
    EXPECT_EQ(DownloadStepCount('B'), 99);
    EXPECT_EQ(DownloadStepCount('C'), 27);
    EXPECT_EQ(DownloadStepCount('G'), 108);
    EXPECT_EQ(DownloadStepCount('D'), 0);
    // A model with no steps ends at once, at step 0.
    EXPECT_EQ(PlanDownloadStep(Fixture(), {.Model = 'D'}, 0).What, DownloadStep::Action::End);
}

// With byte 15 at 2 all 27 steps write; 0x84 in byte 12 goes out as 0x05, its top bit gone and its
// low bit set.
TEST(DownloadPlan, ModelCWritesItsOutputsOnlyWhenByte15Is2) {
    ParameterBytes b = Fixture();
    b[15] = 2;
    b[12] = 0x84;
    const std::vector<Sent> all = Download(b, {.Model = 'C'});
    const std::vector<Sent> expected = {
        W(0x4717, 0x05),           W(0x4718, Byte(b, 14)),    W(0x4719, 2),              W(0x471A, Byte(b, 54)),
        W(0x471B, Byte(b, 48)),    W(0x471C, Byte(b, 49)),    W(0x471F, Byte(b, 55)),    W(0x4720, Byte(b, 16)),
        W(0x4721, Byte(b, 17)),    W(0x4701, Word(b, 24)),    W(0x4704, Word(b, 20)),    W(0x4705, Word(b, 22)),
        W(0x4706, Word(b, 0)),     W(0x4707, Word(b, 2)),     W(0x4708, Word(b, 4)),     W(0x4709, Word(b, 6)),
        W(0x470C, Word(b, 26)),    W(0x470D, Word(b, 28)),    W(0x470E, Word(b, 30)),    W(0x470F, Word(b, 32)),
        W(0x4710, Word(b, 34)),    W(0x4711, Word(b, 40)),    W(0x4712, Word(b, 42)),    W(0x4713, Word(b, 36)),
        W(0x4714, Word(b, 38)),    W(0x4702, Word(b, 100)),   W(0x4703, Word(b, 102)),
    };
    EXPECT_EQ(all, expected);
    // Byte 15 of 1 leaves out the two last writes, 0x4702 and 0x4703 from words 100 and 102, so 25
    // remain and 0x4714 ends the download.
    b[15] = 1;
    const std::vector<Sent> without = Download(b, {.Model = 'C'});
    ASSERT_EQ(without.size(), 25u);
    EXPECT_EQ(without.back(), W(0x4714, Word(b, 38)));
}

TEST(DownloadPlan, ModelAWrites0x4731OnlyFromAV3BufferIntoAV320Device) {
    ParameterBytes b = Fixture();
    // Byte 10 of 0xF3 is sent as 0x03 at the first step; byte 257 is the buffer's major version
    // tested against the device firmware.
    b[10] = 0xF3;
    b[257] = 3;
    const std::vector<Sent> all = Download(b, {.Model = 'A', .Firmware = 0x0320});
    ASSERT_EQ(all.size(), 21u);
    ExpectAt(all, {{0, W(0x470F, 0x03)},
                   {1, W(0x4710, Byte(b, 12))},
                   {4, W(0x4713, Byte(b, 30))},
                   {5, W(0x470E, Byte(b, 29))},
                   {6, W(0x4715, Byte(b, 14))},
                   {7, W(0x4716, Byte(b, 15))},
                   {8, W(0x4701, Word(b, 0))},
                   {13, W(0x4706, Word(b, 16))},
                   {18, W(0x470B, Word(b, 26))},
                   {19, W(0x4731, Byte(b, 11))},
                   {20, W(0x471A, 1)}});
    const struct {
        uint16_t firmware;
        uint8_t major;
    } without[] = {{0x0310, 3}, {0x0320, 2}, {0x0400, 4}};
    for (const auto& c : without) {
        b[257] = c.major;
        const std::vector<Sent> sent = Download(b, {.Model = 'A', .Firmware = c.firmware});
        EXPECT_EQ(sent.size(), 20u) << std::hex << c.firmware;
        EXPECT_FALSE(Writes(sent, 0x4731));
        EXPECT_EQ(sent.back(), W(0x471A, 1));
    }
}

TEST(DownloadPlan, ModelBUnlocksBeforeEachImageWriteAndFollowsItsVersion) {
    ParameterBytes b = Fixture();
    b[12] = 0x01;
    b[14] = 12;
    // V1.40: all 99 steps, byte 50 at step 6.
    const std::vector<Sent> old = Download(b, {.Model = 'B', .Firmware = 0x0140});
    ASSERT_EQ(Registers(old).size(), 99u);
    ExpectAt(old, {{0, W(0x4717, 0x01)},
                   {6, W(0x471D, Byte(b, 50))},
                   {11, W(0x4722, Byte(b, 18))},
                   {12, W(0x4701, Word(b, 24))},
                   {13, W(0x4704, Word(b, 20))},
                   {29, W(0x4714, Word(b, 38))},
                   {30, W(0x1017, 0)},
                   {31, W(0x4756, Byte(b, 179))}});
    // Steps 32-91: image bytes 118-137 and 174-213, each after an unlock.
    std::vector<Sent> image;
    for (int i = 118; i <= 137; ++i) image.insert(image.end(), {Unlock, W(0x474C, i << 8 | b[i])});
    for (int i = 174; i <= 213; ++i) image.insert(image.end(), {Unlock, W(0x474C, i << 8 | b[i])});
    // Sends 0-31 are the first 32 writes; the 60 image bytes, 20 plus 40, take 120 sends up to
    // 151; sends 152-158 are seven writes of 1 into 0x4726: 99 writes and 60 unlocks make 159.
    EXPECT_EQ(std::vector<Sent>(old.begin() + 32, old.begin() + 152), image);
    for (size_t k = 152; k < old.size(); ++k) EXPECT_EQ(old[k], W(0x4726, 1)) << k;
    EXPECT_EQ(old.size(), 159u);

    // V1.50 takes the word at 56 at step 6; V1.60 leaves steps 31-37 out.
    EXPECT_EQ(Download(b, {.Model = 'B', .Firmware = 0x0150})[6], W(0x471D, Word(b, 56)));
    // Steps 31-37 are the 0x4756 write and image bytes 118-123, so the image starts at byte 124
    // right after the 30 plain writes and 92 of 99 writes remain.
    const std::vector<Sent> v160 = Download(b, {.Model = 'B', .Firmware = 0x0160});
    EXPECT_EQ(Registers(v160).size(), 92u);
    EXPECT_FALSE(Writes(v160, 0x4756));
    EXPECT_EQ(v160[31], Unlock);
    EXPECT_EQ(v160[32], W(0x474C, 124 << 8 | b[124]));
}

TEST(DownloadPlan, ModelBLimitsTheRangeAndSetsTheOptionByBytes12And14) {
    ParameterBytes b = Fixture();
    // Bit 4 of byte 12 limits the range to 9999 and -1999; 0xF831 is -1999 in 16 bits, and -5
    // inside the limits goes as 0xFFFB.
    b[12] = 0x10;
    const struct {
        int high, low, sentHigh, sentLow;
    } cases[] = {
        {12000, -3000, 9999, 0xF831},
        {9999, -2000, 9999, 0xF831},
        {500, -1999, 500, 0xF831},
        {-5, 100, 0xFFFB, 100},
    };
    for (const auto& c : cases) {
        SetWord(b, 20, c.high);
        SetWord(b, 22, c.low);
        const std::vector<Sent> sent = Download(b, {.Model = 'B', .Firmware = 0x0160});
        // At V1.60 no unlock comes before step 30, so send index equals step here.
        EXPECT_EQ(sent[13], W(0x4704, c.sentHigh)) << c.high;
        EXPECT_EQ(sent[14], W(0x4705, c.sentLow)) << c.low;
    }
    // Without bit 4 the range goes as it is.
    b[12] = 0x00;
    SetWord(b, 20, 12000);
    EXPECT_EQ(Download(b, {.Model = 'B', .Firmware = 0x0160})[13], W(0x4704, 12000));
    // Step 30: byte 52 when byte 14 is 13 or more, else bit 4 of byte 12.
    const struct {
        uint8_t byte12, byte14;
        int sent;
    } options[] = {{0x10, 13, 52 * 3 + 1}, {0x00, 20, 52 * 3 + 1}, {0x10, 12, 1}, {0x01, 0, 0}};
    for (const auto& o : options) {
        b[12] = o.byte12;
        b[14] = o.byte14;
        EXPECT_EQ(Download(b, {.Model = 'B', .Firmware = 0x0160})[30], W(0x1017, o.sent));
    }
}

namespace {
// A model 'G' buffer that leaves out only the steps every download skips.
ParameterBytes FixtureG() {
    // Every word starts as 0x0100 + k, then the words that decide left-out steps are set so that
    // none beyond the fixed ones is dropped: w92 of 1, w3 below 15, w4 of 2, w59 not 0, w93 and
    // w94 inside plus or minus 999.
    ParameterBytes b{};
    for (int k = 0; k < 108; ++k) SetWordG(b, k, 0x0100 + k);
    SetWordG(b, 0, 50);   // the set value, between the limits
    SetWordG(b, 1, 100);  // upper limit
    SetWordG(b, 2, 10);   // lower limit
    SetWordG(b, 3, 5);
    SetWordG(b, 4, 2);
    SetWordG(b, 59, 7);
    SetWordG(b, 63, 0x00FF);
    SetWordG(b, 92, 1);
    SetWordG(b, 93, -999);
    SetWordG(b, 94, 999);
    return b;
}
}  // namespace

TEST(DownloadPlan, ModelGWritesItsRegistersInItsOrder) {
    const ParameterBytes b = FixtureG();
    const std::vector<Sent> sent = Download(b, {.Model = 'G'});
    // 108 steps; 23-26, 29, 34, 41-46, 48-56, 81-87 and 101-103 always left out.
    ASSERT_EQ(sent.size(), 77u);
    const std::vector<Sent> first = {W(0x1004, WordG(b, 3)), W(0x103A, WordG(b, 57)), W(0x1002, WordG(b, 1)),
                                     W(0x1003, WordG(b, 2)), W(0x1001, WordG(b, 0)),  W(0x1006, WordG(b, 5))};
    EXPECT_EQ(std::vector<Sent>(sent.begin(), sent.begin() + 6), first);
    // Returns the first write of the register; 0x103A, written twice, is not looked up this way.
    const auto at = [&](uint16_t Register) {
        for (const Sent& s : sent)
            if (s.Register == Register) return s.Value;
        ADD_FAILURE() << std::hex << Register << " not written";
        return uint16_t{0};
    };
    EXPECT_EQ(at(0x103C), WordG(b, 59));
    EXPECT_EQ(at(0x103B), WordG(b, 58));
    EXPECT_EQ(at(0x1100), WordG(b, 60));
    // 0x1103 is written as 0x0003 whatever the buffer holds.
    EXPECT_EQ(at(0x1103), 0x0003);
    EXPECT_EQ(at(0x112F), WordG(b, 107));
    for (uint16_t skipped : {0x1018, 0x101B, 0x101E, 0x1023, 0x102A, 0x1031, 0x1039, 0x1115, 0x111B, 0x1129, 0x112B})
        EXPECT_FALSE(Writes(sent, skipped)) << std::hex << skipped;
}

TEST(DownloadPlan, ModelGLeavesOutStepsByItsWordsAndOptions) {
    const struct Case {
        const char* what;
        void (*set)(ParameterBytes&);
        uint32_t options;
        // One write of each is left out (0x103A is written at steps 1 and 57).
        std::vector<uint16_t> left;
    } cases[] = {
        {"w92 of 2 or more", [](ParameterBytes& b) { SetWordG(b, 92, 2); }, 0, {0x103A, 0x1001}},
        {"w3 of 15 or more", [](ParameterBytes& b) { SetWordG(b, 3, 15); }, 0, {0x103A, 0x103A}},
        {"the set value above its upper limit", [](ParameterBytes& b) { SetWordG(b, 0, 101); }, 0, {0x1001}},
        {"the set value below its lower limit", [](ParameterBytes& b) { SetWordG(b, 0, -20); }, 0, {0x1001}},
        {"w4 not 2", [](ParameterBytes& b) { SetWordG(b, 4, 1); }, 0, {0x1012, 0x1013}},
        {"w92 of 3 without the remote option", [](ParameterBytes& b) { SetWordG(b, 92, 3); }, 0,
         {0x103A, 0x1001, 0x1120}},
        {"w92 of 3 with the remote option", [](ParameterBytes& b) { SetWordG(b, 92, 3); }, 0x0002, {0x103A, 0x1001}},
        {"w93 above 999", [](ParameterBytes& b) { SetWordG(b, 93, 1000); }, 0, {0x1121}},
        {"w93 and w94 out of range", [](ParameterBytes& b) { SetWordG(b, 93, -1000), SetWordG(b, 94, 5000); }, 0,
         {0x1121, 0x1122}},
        {"w59 of 0", [](ParameterBytes& b) { SetWordG(b, 59, 0); }, 0, {0x103B}},
    };
    // The baseline register order, option bits 0; each case must equal it with its listed writes
    // taken away.
    const std::vector<uint16_t> all = Registers(Download(FixtureG(), {.Model = 'G'}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterBytes b = FixtureG();
        c.set(b);
        std::vector<uint16_t> expected = all;
        // std::find takes the earliest match, so where a case lists 0x103A once, it is the write
        // of step 1 that must be missing, not the one of step 57.
        for (uint16_t r : c.left) {
            const auto it = std::find(expected.begin(), expected.end(), r);
            ASSERT_NE(it, expected.end());
            expected.erase(it);
        }
        // Only the w92 of 3 cases pass an option: bit 0x0002 keeps the 0x1120 write that w92 of 3
        // leaves out without it.
        EXPECT_EQ(Registers(Download(b, {.Model = 'G', .OptionsG = c.options})), expected);
    }
}
