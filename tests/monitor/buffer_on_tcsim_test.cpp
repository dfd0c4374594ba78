// The parameter buffer against tcsim, the program a person runs: what an
// upload reads is what the controller holds, so that writing it straight
// back changes none of its registers, whatever was typed into them, and a
// buffer changed before the download changes exactly the registers the
// download writes.
#include <gtest/gtest.h>

#include <string>

#include "monitor/download_plan.h"
#include "tests/monitor/monitor_on_tcsim.h"

namespace {
using tcsim_line::ExpectSame;
using tcsim_line::Registers;

// Model 'B' writes image bytes there; the register itself keeps its value.
constexpr uint16_t ImageRegister = 0x474C;

// What the download of Buffer writes last into each register but the image's.
Registers PlannedWrites(const ParameterBytes& Buffer, DownloadTarget Target) {
    Registers writes;
    for (int s = 0; s < DownloadStepCount(Target.Model);) {
        const DownloadStep step = PlanDownloadStep(Buffer, Target, s);
        if (step.What == DownloadStep::Action::End) break;
        Target.Unlocked = step.What == DownloadStep::Action::Unlock;
        if (Target.Unlocked) continue;
        if (step.Register != ImageRegister) writes[step.Register] = step.Value;
        s = step.Step + 1;
    }
    return writes;
}

class BufferOnTcsim : public MonitorOnTcsim {
protected:
    DownloadTarget Target() const {
        return {static_cast<uint8_t>(model), state.FirmwareVersion[0], state.ModelGOptions[0], false};
    }
};

void SetWord(ParameterBytes& B, int At, uint16_t Value) {
    B[static_cast<size_t>(At)] = static_cast<uint8_t>(Value >> 8);
    B[static_cast<size_t>(At) + 1] = static_cast<uint8_t>(Value);
}
// Model 'G' word K, low byte first.
void SetWordG(ParameterBytes& B, int K, uint16_t Value) {
    B[static_cast<size_t>(2 * K)] = static_cast<uint8_t>(Value);
    B[static_cast<size_t>(2 * K) + 1] = static_cast<uint8_t>(Value >> 8);
}
}  // namespace

TEST_F(BufferOnTcsim, AnUploadWrittenBackChangesNothingAndAChangedBufferExactlyWhatItsDownloadWrites) {
    const struct {
        char model;
        const char* change;
        void (*Change)(ParameterBytes&);
    } cases[] = {
        {'A', "SV 41.2, hysteresis 0.7",
         [](ParameterBytes& B) {
             SetWord(B, 0, 412);
             SetWord(B, 26, 7);
         }},
        {'B', "alarm 3 lower limit 300.0 and mode 3, an image byte of its own",
         [](ParameterBytes& B) {
             SetWord(B, 10, 3000);
             B[18] = 3;
             B[130] = 0x5A;
         }},
        {'C', "SV 41.2, alarm 2 upper limit 25.0",
         [](ParameterBytes& B) {
             SetWord(B, 24, 412);
             SetWord(B, 4, 250);
         }},
        {'G', "registers 0x100A and 0x1105",
         [](ParameterBytes& B) {
             SetWordG(B, 9, 77);
             SetWordG(B, 65, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.model) + ": " + c.change);
        Serve(c.model);
        const Registers before = Read();

        Connect();
        Upload();
        Download();
        Close();
        ExpectSame(Read(), before);

        // A buffer changed, as a file opened over the upload would change it.
        Connect();
        Upload();
        ParameterBytes changed = state.ParameterBuffer;
        c.Change(changed);
        state.ParameterBuffer = changed;
        Download();
        Registers expected = before;
        for (const auto& [reg, value] : PlannedWrites(changed, Target()))
            if (expected.contains(reg)) expected[reg] = value;
        // The image holds what went into it, the registers' bytes included.
        Upload();
        for (size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(state.ParameterBuffer[i], changed[i]) << "byte " << i;
        Close();
        ExpectSame(Read(), expected);
        sim.reset();
    }
}

// A register the download writes from one byte holds what that byte
// carries: a signed one the byte sign-extended, any other 0-255 (it refuses
// the rest). What the user typed and the controller took comes back the
// same from an upload written straight back.
TEST_F(BufferOnTcsim, AValueTypedIntoAParameterHeldInOneByteSurvivesAnUploadWrittenBack) {
    // Refused: the register keeps what it had.
    constexpr int Refused = -1;
    const struct {
        char model;
        std::vector<std::string> args;
        struct Typed {
            const char* edit;
            const char* text;
            uint16_t reg;
            int holds;
        };
        std::vector<Typed> typed;
    } cases[] = {
        {'A', {}, {{"IOffset", "-2.0", 0x470E, 0xFFFE}, {"HCPeriodPID1", "300", 0x4712, Refused}}},
        {'A', {}, {{"IOffset", "200.0", 0x470E, 0xFFC8}, {"HCPeriodPID1", "-5", 0x4712, Refused}}},
        // Ti 0: the PD offset stands where the I offset stood.
        {'A', {"--reg", "4709=0"}, {{"PDOffset", "-5.0", 0x4713, 0xFFFB}}},
        {'A', {"--reg", "4709=0"}, {{"PDOffset", "300.0", 0x4713, Refused}}},
        // Heat/Cool: its second output period is offered.
        {'B', {"--reg", "471A=2"}, {{"HCPeriodPID1", "300", 0x471B, Refused}, {"HCPeriodPID2", "-3", 0x471C, Refused}}},
        {'B', {"--reg", "471A=2"}, {{"HCPeriodPID1", "255", 0x471B, 255}}},
        {'C', {}, {{"HCPeriodPID1", "-1", 0x471B, Refused}, {"HCPeriodPID2", "256", 0x471C, Refused}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.model) + " " + testing::PrintToString(c.args));
        Serve(c.model, c.args);
        Registers expected = Read();
        Connect();
        for (const auto& t : c.typed) {
            SCOPED_TRACE(std::string(t.edit) + " " + t.text);
            Enter(t.edit, t.text);
            if (t.holds != Refused) expected[t.reg] = static_cast<uint16_t>(t.holds);
        }
        Close();
        ExpectSame(Read(), expected);

        Connect();
        Upload();
        Download();
        Close();
        ExpectSame(Read(), expected);
        sim.reset();
    }
}
