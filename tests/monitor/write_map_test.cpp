// The parameter page's write tables: control x model x typed text or
// choice -> register and value, or the reason nothing is written.
#include "monitor/write_map.h"

#include <gtest/gtest.h>

#include "monitor/monitor_constants.h"
#include "monitor/password_entry.h"
#include "monitor/scaled_value.h"

namespace {
using Outcome = ParameterWrite::Outcome;

struct Expect {
    Outcome result;
    int reg = 0;
    int value = 0;
    bool unlock = false;
};

// Out of range, with the decimals the value is typed in.
Expect Beyond(int TypedDecimals) { return {Outcome::OutOfRange, 0, TypedDecimals}; }

void Check(const ParameterWrite& W, const Expect& E, const std::string& What) {
    EXPECT_EQ(W.Result, E.result) << What;
    if (E.result == Outcome::OutOfRange) {
        EXPECT_EQ(W.TypedDecimals, E.value) << What;
    }
    if (E.result != Outcome::Write && E.result != Outcome::DecimalPoint) return;
    EXPECT_EQ(W.Register, E.reg) << What;
    EXPECT_EQ(W.Value, E.value) << What;
    EXPECT_EQ(W.Unlock, E.unlock) << What;
}
}  // namespace

TEST(WriteMap, NumericEdits) {
    struct Case {
        const char* edit;
        WriteTarget target;
        const char* text;
        Expect expect;
    } cases[] = {
        // Hundredths, whole, and whole for model 'A' only.
        {"Coeff", {ModelB}, "12.34", {Outcome::Write, 0x4711, 1234}},
        {"Ti", {ModelB}, "12.5", {Outcome::Write, 0x470D, 12}},
        {"IOffset", {ModelA}, "12.5", {Outcome::Write, 0x470E, 12}},
        {"IOffset", {ModelB}, "12.5", {Outcome::Write, 0x470F, 125}},
        {"PDOffset", {ModelA}, "3", {Outcome::Write, 0x4713, 3}},
        // Tenths for 'G', whole for the others.
        {"HCPeriod1", {ModelG}, "20.5", {Outcome::Write, 0x471B, 205}},
        {"HCPeriodPID1", {ModelC}, "20.5", {Outcome::Write, 0x471B, 20}},
        {"HCPeriod1", {ModelA}, "20", {Outcome::Write, 0x4712, 20}},
        // Model 'G''s own register for the output percentages.
        {"OUTQ1", {ModelG}, "45", {Outcome::Write, 0x4715, 450}},
        {"OUTQ1", {ModelA}, "45", {Outcome::Write, 0x472A, 45}},
        {"OUTQ1", {ModelB}, "45", {Outcome::Write, 0x4702, 450}},
        {"OUTQ2", {ModelG}, "1.5", {Outcome::Write, 0x4716, 15}},
        // Values shown in the slot's decimals are read in them, whatever the
        // model and unit: what is shown is what is written.
        {"SV", {ModelG, 2}, "1.5", {Outcome::Write, 0x4701, 150}},
        {"SV", {ModelG, 3}, "1.234", {Outcome::Write, 0x4701, 1234}},
        {"SV", {ModelG, 0}, "15", {Outcome::Write, 0x4701, 15}},
        {"SV", {ModelB, 2}, "3.00", {Outcome::Write, 0x4701, 300}},
        {"SV", {ModelC, 3}, "0.300", {Outcome::Write, 0x4701, 300}},
        {"RangeHi", {ModelG, 1}, "1228.8", {Outcome::Write, 0x4704, 12288}},
        {"RemoteTop", {ModelG, 3}, "1.2345", {Outcome::Write, 0x112E, 1234}},
        {"UpLimitX2", {ModelG, 1}, "-2.5", {Outcome::Write, 0x4708, 0xFFE7}},
        {"Hyst1", {ModelB, 2}, "0.05", {Outcome::Write, 0x4713, 5}},
        {"UpLimit3", {ModelC, 0}, "15", {Outcome::Write, 0x470A, 15}},
        {"SVSlope", {ModelG, 3}, "0.010", {Outcome::Write, 0x1104, 10}},
        {"FuzzyDeadband", {ModelG, 1}, "0.5", {Outcome::Write, 0x1128, 5}},
        {"WaitTemper", {ModelG, 0}, "50", {Outcome::Write, 0x1112, 50}},
        {"ProgStartSlope", {ModelG, 2}, "1.25", {Outcome::Write, 0x1114, 125}},
        // Tenths shown rounded are whole units; no decimals beyond three.
        {"SV", {ModelA, TenthsRounded}, "30", {Outcome::Write, 0x4701, 300}},
        {"PidSV", {ModelG, 9}, "1.5", {Outcome::Write, 0x475F, 15}},
        // A negative value as the page shows it, and as it is typed.
        {"RangeLo", {ModelB}, "- 20.0", {Outcome::Write, 0x4705, 0xFF38}},
        {"RangeLo", {ModelA}, "-20", {Outcome::Write, 0x4707, 0xFF38}},
        {"Td", {ModelB}, " -  4", {Outcome::Write, 0x470E, 0xFFFC}},
        {"PVGainX", {ModelG}, "1.5", {Outcome::Write, 0x1100, 1500}},
        {"PVFilterRange", {ModelG}, "0.1", {Outcome::Write, 0x1101, 10}},
        {"CurrX2Lo", {ModelG}, "100", {Outcome::Write, 0x1119, 100}},
        // Calibration goes after the unlock write.
        {"RTDOfs", {ModelB}, "-5", {Outcome::Write, 0x4732, 0xFFCE, true}},
        {"TCGain", {ModelA}, "7", {Outcome::Write, 0x4726, 7, true}},
        {"RemoteGain", {ModelG}, "3", {Outcome::Write, 0x1122, 3, true}},
        {"PVTuneX", {ModelG}, "0.5", {Outcome::Write, 0x471D, 5, true}},
        // What a register carries, after scaling: -32768 to 32767; beyond
        // it the value would come back as another one.
        {"SV", {ModelB}, "3276.7", {Outcome::Write, 0x4701, 32767}},
        {"SV", {ModelB}, "-3276.8", {Outcome::Write, 0x4701, 0x8000}},
        {"SV", {ModelB}, "3276.8", Beyond(1)},
        {"SV", {ModelB}, "6553.5", Beyond(1)},
        {"SV", {ModelB}, "-3276.9", Beyond(1)},
        {"SV", {ModelB}, "99999", Beyond(1)},
        {"SV", {ModelB}, "123456789012345", Beyond(1)},
        {"SV", {ModelG, 2}, "327.67", {Outcome::Write, 0x4701, 32767}},
        {"SV", {ModelG, 2}, "400", Beyond(2)},
        {"SV", {ModelA, TenthsRounded}, "3277", Beyond(1)},
        {"PVGainX", {ModelG}, "32.768", Beyond(3)},
        {"Coeff", {ModelB}, "-327.69", Beyond(2)},
        {"Ti", {ModelB}, "7000", {Outcome::Write, 0x470D, 7000}},
        {"Ti", {ModelB}, "-12.5", {Outcome::Write, 0x470D, 0xFFF4}},
        {"Ti", {ModelB}, "32767.9", {Outcome::Write, 0x470D, 32767}},
        {"Ti", {ModelB}, "32768", Beyond(0)},
        {"Ti", {ModelB}, "65536", Beyond(0)},
        {"IOffset", {ModelA}, "-32769", Beyond(0)},
        {"IOffset", {ModelB}, "-3276.9", Beyond(1)},
        // The controller's marker value is an ordinary number here.
        {"SV", {ModelB}, "-3276.1", {Outcome::Write, 0x4701, 0x8007}},
        // Text that is no number, also after the point.
        {"SV", {ModelB}, "1x", {Outcome::BadText}},
        {"SV", {ModelB}, "1.5e3", {Outcome::BadText}},
        {"SV", {ModelB}, "12.5x", {Outcome::BadText}},
        {"SV", {ModelB}, "1.2.3", {Outcome::BadText}},
        {"PVGainX", {ModelG}, "1.5e3", {Outcome::BadText}},
        {"Ti", {ModelB}, "12.x", {Outcome::BadText}},
        {"SV", {ModelB}, "40.05", {Outcome::Write, 0x4701, 400}},
        {"Pb", {ModelC}, "4,5", {Outcome::BadText}},
        {"SV", {ModelG, 1}, "1.x", {Outcome::BadText}},
        {"SV", {ModelB}, "- 2 0", {Outcome::BadText}},
        // Nothing shown, nothing written.
        {"Pb", {ModelB}, "", {Outcome::BadText}},
        {"SV", {ModelB}, " ", {Outcome::BadText}},
        {"SV", {ModelB}, "-", {Outcome::BadText}},
        {"SV", {ModelB}, ".", {Outcome::BadText}},
        // No register for the model, or none at all.
        {"Coeff", {ModelA}, "1", {Outcome::NoRegister}},
        {"Hyst2", {ModelA}, "1", {Outcome::NoRegister}},
        {"PeakHX1", {ModelG}, "1", {Outcome::NoRegister}},
        {"PV0", {ModelB}, "1", {Outcome::NoRegister}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.edit) + " '" + c.text + "' model " + static_cast<char>(c.target.Model);
        Check(MapNumericWrite(c.edit, c.text, c.target), c.expect, what);
    }
}

TEST(WriteMap, AnUnchangedEditWritesTheWordRead) {
    const struct {
        const char* edit;
        uint8_t model;
        uint16_t word;
        Expect expect;
    } cases[] = {
        // As read, whatever the edit's decimals or scaling.
        {"PDOffset", ModelA, 4000, {Outcome::Write, 0x4713, 4000}},
        {"SV", ModelB, 255, {Outcome::Write, 0x4701, 255}},
        {"Ti", ModelB, 0x9C40, {Outcome::Write, 0x470D, 0x9C40}},
        {"HCPeriod1", ModelG, 205, {Outcome::Write, 0x471B, 205}},
        // Model 'A' reads its output percentage elsewhere than it writes it.
        {"OUTQ1", ModelA, 7000, {Outcome::Write, 0x472A, 7000}},
        {"RTDOfs", ModelB, 0xFFF6, {Outcome::Write, 0x4732, 0xFFF6, true}},
        {"Coeff", ModelA, 5, {Outcome::NoRegister}},
        {"PeakHX1", ModelG, 3, {Outcome::NoRegister}},
        {"PV0", ModelB, 1, {Outcome::NoRegister}},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.edit) + " model " + static_cast<char>(c.model);
        Check(MapShownWrite(c.edit, c.word, {c.model}), c.expect, what);
    }
}

TEST(WriteMap, Lists) {
    struct Case {
        const char* list;
        uint8_t model;
        int item;
        Expect expect;
        bool anyGate = false;
    } cases[] = {
        {"CtrlSet", ModelA, 1, {Outcome::Write, 0x4711, 1}},
        {"CtrlPVSetX", ModelG, 3, {Outcome::Write, 0x4719, 3}},
        {"RunStop", ModelB, 1, {Outcome::Write, 0x4723, 1}},
        {"Out1Sel", ModelC, 2, {Outcome::Write, 0x471A, 2}},
        {"Out2Sel", ModelC, 1, {Outcome::Write, 0x471F, 1}},
        {"Evt2MX", ModelG, 4, {Outcome::Write, 0x111D, 4}},
        {"CT2MX", ModelG, 1, {Outcome::Write, 0x112D, 1}},
        // "Not SV" is code 11, except on a model 'G'.
        {"LockStatus", ModelB, 2, {Outcome::Write, 0x471E, 11}},
        {"LockStatus", ModelA, 2, {Outcome::Write, 0x4731, 11}},
        {"LockStatus", ModelB, 1, {Outcome::Write, 0x471E, 1}},
        {"LockStatusX", ModelG, 2, {Outcome::Write, 0x471E, 2}},
        // Communication writes pass the gate; output types want the unlock.
        {"ComWrite", ModelB, 1, {Outcome::Write, 0x4726, 1}, true},
        {"ComWriteX", ModelG, 0, {Outcome::Write, 0x4726, 0}, true},
        {"ComWrite", ModelA, 1, {Outcome::Write, 0x471A, 1}, true},
        {"OutputType1", ModelA, 2, {Outcome::Write, 0x4720, 2, true}},
        {"OutputType2", ModelB, 1, {Outcome::Write, 0x4731, 1, true}},
        // Model 'C' keeps its decimal point in the window.
        {"Pointer", ModelC, 2, {Outcome::DecimalPoint, 0x4725, 2}},
        {"Pointer", ModelB, 2, {Outcome::Write, 0x4725, 2}},
        // Only model 'G' has PID sets.
        {"PIDitemX", ModelG, 6, {Outcome::Write, 0x4756, 6}},
        {"PIDitemX", ModelB, 1, {Outcome::NoRegister}},
        // Not offered for the model; no choice; not a list of the page.
        {"OutputType2", ModelA, 1, {Outcome::NoRegister}},
        {"InputA", ModelB, 1, {Outcome::NoRegister}},
        {"InputG", ModelA, 1, {Outcome::NoRegister}},
        {"CtrlSet", ModelB, -1, {Outcome::NoRegister}},
        {"Pass1", ModelC, 1, {Outcome::NoRegister}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.list) + " item " + std::to_string(c.item) + " model " +
                                 static_cast<char>(c.model);
        const ParameterWrite w = MapListWrite(c.list, c.item, {c.model});
        Check(w, c.expect, what);
        EXPECT_EQ(w.AnyGate, c.anyGate) << what;
    }
}

TEST(WriteMap, PasswordsAreFourHexDigits) {
    EXPECT_EQ(PasswordWord("1234"), 0x1234);
    EXPECT_EQ(PasswordWord("ABCF"), 0xABCF);
    EXPECT_EQ(PasswordWord("0000"), 0);
    for (const char* refused : {"", "123", "12345", "12G4", "ab12", " 123"})
        EXPECT_FALSE(PasswordWord(refused).has_value()) << refused;
}
