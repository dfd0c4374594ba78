#include "monitor/download_plan.h"

#include <utility>

namespace {
// How a step's value comes from the buffer at its offset.
enum class Take : uint8_t {
    Byte,
    Word,         // big-endian: the byte at the offset is the high byte
    LowNibbleOn,  // (byte & 0x0F) | 1
    SevenBitsOn,  // (byte & 0x7F) | 1
    Bit0,         // 1 when bit 0 of the byte is set, else 0
};

struct PlannedWrite {
    uint16_t Register;
    uint8_t Offset;
    Take Value;
};

constexpr PlannedWrite PlanA[] = {
    {0x470F, 10, Take::LowNibbleOn}, {0x4710, 12, Take::Byte}, {0x4711, 13, Take::Byte}, {0x4712, 28, Take::Byte},
    {0x4713, 30, Take::Byte},        {0x470E, 29, Take::Byte}, {0x4715, 14, Take::Byte}, {0x4716, 15, Take::Byte},
    {0x4701, 0, Take::Word},         {0x4702, 2, Take::Word},  {0x4703, 4, Take::Word},  {0x4704, 6, Take::Word},
    {0x4705, 8, Take::Word},         {0x4706, 16, Take::Word}, {0x4707, 18, Take::Word}, {0x4708, 20, Take::Word},
    {0x4709, 22, Take::Word},        {0x470A, 24, Take::Word}, {0x470B, 26, Take::Word}, {0x4731, 11, Take::Byte},
    {0x471A, 10, Take::Bit0},
};

// Steps 0-31 of model 'B'; step 30 is worked out apart.
constexpr PlannedWrite PlanB[] = {
    {0x4717, 12, Take::SevenBitsOn}, {0x4718, 14, Take::Byte}, {0x4719, 15, Take::Byte}, {0x471A, 19, Take::Byte},
    {0x471B, 48, Take::Byte},        {0x471C, 49, Take::Byte}, {0x471D, 50, Take::Byte}, {0x471E, 13, Take::Byte},
    {0x471F, 51, Take::Byte},        {0x4720, 16, Take::Byte}, {0x4721, 17, Take::Byte}, {0x4722, 18, Take::Byte},
    {0x4701, 24, Take::Word},        {0x4704, 20, Take::Word}, {0x4705, 22, Take::Word}, {0x4706, 0, Take::Word},
    {0x4707, 2, Take::Word},         {0x4708, 4, Take::Word},  {0x4709, 6, Take::Word},  {0x470A, 8, Take::Word},
    {0x470B, 10, Take::Word},        {0x470C, 26, Take::Word}, {0x470D, 28, Take::Word}, {0x470E, 30, Take::Word},
    {0x470F, 32, Take::Word},        {0x4710, 34, Take::Word}, {0x4711, 40, Take::Word}, {0x4712, 42, Take::Word},
    {0x4713, 36, Take::Word},        {0x4714, 38, Take::Word}, {0x1017, 52, Take::Byte}, {0x4756, 179, Take::Byte},
};

constexpr PlannedWrite PlanC[] = {
    {0x4717, 12, Take::SevenBitsOn}, {0x4718, 14, Take::Byte}, {0x4719, 15, Take::Byte}, {0x471A, 54, Take::Byte},
    {0x471B, 48, Take::Byte},        {0x471C, 49, Take::Byte}, {0x471F, 55, Take::Byte}, {0x4720, 16, Take::Byte},
    {0x4721, 17, Take::Byte},        {0x4701, 24, Take::Word}, {0x4704, 20, Take::Word}, {0x4705, 22, Take::Word},
    {0x4706, 0, Take::Word},         {0x4707, 2, Take::Word},  {0x4708, 4, Take::Word},  {0x4709, 6, Take::Word},
    {0x470C, 26, Take::Word},        {0x470D, 28, Take::Word}, {0x470E, 30, Take::Word}, {0x470F, 32, Take::Word},
    {0x4710, 34, Take::Word},        {0x4711, 40, Take::Word}, {0x4712, 42, Take::Word}, {0x4713, 36, Take::Word},
    {0x4714, 38, Take::Word},        {0x4702, 100, Take::Word}, {0x4703, 102, Take::Word},
};

constexpr int StepsA = 21;
constexpr int StepsB = 99;
constexpr int StepsC = 27;
constexpr int StepsG = 108;

// Model 'A': 0x4731 only from a V3 buffer into a device of V3.20 or later.
constexpr int OptionalStepA = 19;
constexpr uint8_t MajorWithOptionA = 3;
constexpr uint16_t FirmwareWithOptionA = 0x0320;

// Model 'B'.
constexpr int OptionStepB = 30;
constexpr uint8_t OptionSourceB = 14;  // byte 52 is sent when this byte is 13 or more
constexpr uint8_t OptionSourceLimitB = 13;
constexpr uint8_t SettingsByteB = 12;
constexpr uint8_t RangeLimitBitB = 0x10;  // bit 4 of byte 12
constexpr int RangeHighStepB = 13;
constexpr int RangeLowStepB = 14;
constexpr int RangeHighMostB = 9999;
constexpr int RangeLowLeastB = -1999;  // sent for any value at -2000 or below
constexpr int AlarmStepB = 6;
constexpr uint16_t FirmwareWithAlarmWordB = 0x0150;  // the word at 56 in place of byte 50
constexpr uint8_t AlarmWordB = 56;
// Steps 31-37 are left out on devices of V1.60 or later.
constexpr int FirstOldStepB = 31;
constexpr int AfterOldStepsB = 38;
constexpr uint16_t FirmwareWithoutOldStepsB = 0x0160;
// Steps 32-91 write image bytes 118-137 and 174-213 through the image
// register, each after its own unlock.
constexpr int FirstImageStepB = 32;
constexpr int SecondImageStepB = 52;
constexpr int LastImageStepB = 91;
constexpr uint16_t ImageRegisterB = 0x474C;
// Steps 92-98 write the communication switch, the same write each time.
constexpr PlannedWrite ComWriteB = {0x4726, 12, Take::Bit0};

// Model 'C': 0x4702 and 0x4703 only when byte 15 is 2.
constexpr int OutputStepC = 25;
constexpr uint8_t OutputByteC = 15;
constexpr uint8_t OutputsWrittenC = 2;

// Model 'G': the words of registers 0x1001-0x103C, then 0x1100-0x112F.
constexpr int FirstHighStepG = 60;
constexpr uint16_t LowBaseG = 0x1000;
constexpr uint16_t HighBaseG = 0x1100;
// Steps that always jump: step and distance.
constexpr std::pair<int, int> JumpsG[] = {{23, 4}, {29, 1}, {34, 1}, {41, 6}, {48, 9}, {81, 7}, {101, 3}};
constexpr int OutputInverseStepG = 63;  // only bits 0-1 are sent
constexpr uint16_t OutputInverseBitsG = 0x0003;
constexpr uint32_t RemoteOptionG = 0x0002;  // bit 1 of the option word
constexpr int ValueLimitG = 999;

uint16_t BigWord(const ParameterBytes& B, int Offset) { return static_cast<uint16_t>(B[Offset] << 8 | B[Offset + 1]); }

// Model 'G' word k, low byte first.
int16_t WordG(const ParameterBytes& B, int K) { return static_cast<int16_t>(B[2 * K] | B[2 * K + 1] << 8); }

uint16_t ValueOf(const ParameterBytes& B, const PlannedWrite& W) {
    const uint8_t byte = B[W.Offset];
    switch (W.Value) {
    case Take::Byte: return byte;
    case Take::Word: return BigWord(B, W.Offset);
    case Take::LowNibbleOn: return static_cast<uint16_t>((byte & 0x0F) | 1);
    case Take::SevenBitsOn: return static_cast<uint16_t>((byte & 0x7F) | 1);
    case Take::Bit0: return byte & 1;
    }
    return 0;
}

DownloadStep Write(int Step, uint16_t Register, uint16_t Value) {
    return {DownloadStep::Action::Write, Step, Register, Value};
}

DownloadStep Planned(const ParameterBytes& B, int Step, const PlannedWrite& W) {
    return Write(Step, W.Register, ValueOf(B, W));
}

DownloadStep StepA(const ParameterBytes& B, const DownloadTarget& T, int S) {
    if (S == OptionalStepA && !(B[ParameterImageBytes + 1] == MajorWithOptionA && T.Firmware >= FirmwareWithOptionA))
        ++S;
    if (S >= StepsA) return {DownloadStep::Action::End, S};
    return Planned(B, S, PlanA[S]);
}

DownloadStep StepB(const ParameterBytes& B, const DownloadTarget& T, int S) {
    if (S >= FirstOldStepB && S < AfterOldStepsB && T.Firmware >= FirmwareWithoutOldStepsB) S = AfterOldStepsB;
    if (S >= StepsB) return {DownloadStep::Action::End, S};
    const bool limited = (B[SettingsByteB] & RangeLimitBitB) != 0;
    if (S == AlarmStepB && T.Firmware >= FirmwareWithAlarmWordB)
        return Write(S, PlanB[S].Register, BigWord(B, AlarmWordB));
    if (S == RangeHighStepB && limited) {
        const int value = static_cast<int16_t>(ValueOf(B, PlanB[S]));
        return Write(S, PlanB[S].Register, static_cast<uint16_t>(value > RangeHighMostB ? RangeHighMostB : value));
    }
    if (S == RangeLowStepB && limited) {
        const int value = static_cast<int16_t>(ValueOf(B, PlanB[S]));
        return Write(S, PlanB[S].Register, static_cast<uint16_t>(value < RangeLowLeastB ? RangeLowLeastB : value));
    }
    if (S == OptionStepB) {
        if (B[OptionSourceB] >= OptionSourceLimitB) return Planned(B, S, PlanB[S]);
        return Write(S, PlanB[S].Register, limited ? 1 : 0);
    }
    if (S < FirstImageStepB) return Planned(B, S, PlanB[S]);
    if (S <= LastImageStepB) {
        // The controller takes an image byte only right after the unlock.
        if (!T.Unlocked) return {DownloadStep::Action::Unlock, S};
        const int i = S < SecondImageStepB ? S + 86 : S + 122;
        return Write(S, ImageRegisterB, static_cast<uint16_t>(i << 8 | B[i]));
    }
    return Planned(B, S, ComWriteB);
}

DownloadStep StepC(const ParameterBytes& B, int S) {
    if (S == OutputStepC && B[OutputByteC] != OutputsWrittenC) S += 2;
    if (S >= StepsC) return {DownloadStep::Action::End, S};
    return Planned(B, S, PlanC[S]);
}

bool OutOfRangeG(int16_t Value) { return Value > ValueLimitG || Value < -ValueLimitG; }

int SkipG(const ParameterBytes& B, const DownloadTarget& T, int S) {
    const auto w = [&B](int K) { return WordG(B, K); };
    if (S == 1 && (w(92) >= 2 || w(3) >= 15)) ++S;
    if (S == 4 && !(w(2) <= w(0) && w(0) <= w(1) && w(92) < 2)) ++S;
    if (S == 17 && w(4) != 2) S += 2;
    for (const auto& [at, by] : JumpsG)
        if (S == at) S += by;
    if (S == 57 && w(3) >= 15) ++S;
    if (S == 92 && w(92) == 3 && (T.OptionsG & RemoteOptionG) == 0) ++S;
    if (S == 93 && OutOfRangeG(w(93))) ++S;
    if (S == 94 && OutOfRangeG(w(94))) ++S;
    if (S == 59 && w(59) == 0) ++S;
    return S;
}

// The register index of a step below 60: register 0x1000 + x holds word x - 1.
int RegisterIndexG(int S) {
    constexpr int first[] = {4, 58, 2, 3, 1};
    if (S < 5) return first[S];
    if (S <= 57) return S + 1;
    return S == 58 ? 60 : 59;
}

DownloadStep StepG(const ParameterBytes& B, const DownloadTarget& T, int S) {
    S = SkipG(B, T, S);
    if (S >= StepsG) return {DownloadStep::Action::End, S};
    if (S >= FirstHighStepG) {
        uint16_t value = static_cast<uint16_t>(WordG(B, S));
        if (S == OutputInverseStepG) value &= OutputInverseBitsG;
        return Write(S, static_cast<uint16_t>(HighBaseG + S - FirstHighStepG), value);
    }
    const int x = RegisterIndexG(S);
    return Write(S, static_cast<uint16_t>(LowBaseG + x), static_cast<uint16_t>(WordG(B, x - 1)));
}
}  // namespace

int DownloadStepCount(uint8_t Model) {
    switch (Model) {
    case ModelA: return StepsA;
    case ModelB: return StepsB;
    case ModelC: return StepsC;
    case ModelG: return StepsG;
    default: return 0;
    }
}

DownloadStep PlanDownloadStep(const ParameterBytes& Buffer, const DownloadTarget& Target, int Step) {
    switch (Target.Model) {
    case ModelA: return StepA(Buffer, Target, Step);
    case ModelB: return StepB(Buffer, Target, Step);
    case ModelC: return StepC(Buffer, Step);
    case ModelG: return StepG(Buffer, Target, Step);
    default: return {DownloadStep::Action::End, Step};
    }
}
