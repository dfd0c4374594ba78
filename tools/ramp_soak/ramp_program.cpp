/*
 * Holds the program arithmetic shared by the editor, the file and the transfer code. It covers
 * pattern and link counts by kind, step indices and the numbering of settings words. It also holds
 * the range check, the two-byte word form of the steps, and the texts of cells and link lists.
 * Link codes 0 .. n − 1 name patterns, n is End, and for 16x16 RampLinkEndStop is End&Stop.
 */
#include "tools/ramp_soak/ramp_program.h"

#include <cstdlib>

#include "app/message_strings.h"
#include "app/number_text.h"
#include "monitor/monitor_constants.h"

namespace {
// Each step takes two words: the set point, then the time.
constexpr int StepBytes = 4;

std::string PatternName(int Pattern) { return MsgPattern + std::to_string(Pattern); }

bool InRange(int32_t Value, int32_t Low, int32_t High) { return Value >= Low && Value <= High; }

uint16_t WordAt(std::span<const uint8_t> Bytes, size_t At) {
    // Read high byte first: the bytes 0x01, 0x2C give 300.
    return static_cast<uint16_t>(Bytes[At] << 8 | Bytes[At + 1]);
}

void PutWord(std::span<uint8_t> Out, size_t At, int32_t Value) {
    // Only the low 16 bits go out, high byte first; -5 is written as 0xFF, 0xFB.
    Out[At] = static_cast<uint8_t>(Value >> 8 & 0xFF);
    Out[At + 1] = static_cast<uint8_t>(Value & 0xFF);
}
}  // namespace

// Only model G gets 16x16; every other model byte gives 8x8.
RampKind RampKindOf(uint8_t Model) { return Model == ModelG ? RampKind::Large : RampKind::Small; }

int PatternsOf(RampKind Kind) { return Kind == RampKind::Large ? RampPatternsLarge : RampPatternsSmall; }

int LinkEndOf(RampKind Kind) { return PatternsOf(Kind); }

// 8x8 lists its 8 patterns and End, 9 items in all; 16x16 lists codes up to and including
// RampLinkEndStop.
int LinkItemCount(RampKind Kind) { return Kind == RampKind::Large ? RampLinkEndStop + 1 : LinkEndOf(Kind) + 1; }

// Steps are stored pattern by pattern, so step 3 of pattern 2 in 8x8 is at index 19.
int StepIndex(RampKind Kind, int Pattern, int Step) { return Pattern * PatternsOf(Kind) + Step; }

bool LinkEndsChain(RampKind Kind, int32_t Link) { return !InRange(Link, 0, PatternsOf(Kind) - 1); }

int32_t SettingsWord(const RampProgram& Program, int Word) {
    if (Word == 0) return Program.StartPattern;
    if (Word == 1) return Program.StartStep;
    // Words run: start pattern, start step, then the step counts from RampStepMaxWord, the loop
    // counts from RampLoopCountWord and the links from RampLinkWord.
    if (Word < RampLoopCountWord) return Program.StepMax[Word - RampStepMaxWord];
    if (Word < RampLinkWord) return Program.LoopCount[Word - RampLoopCountWord];
    return Program.LinkPattern[Word - RampLinkWord];
}

// A word at or past RampSettingsWords changes nothing.
void SetSettingsWord(RampProgram& Program, int Word, int32_t Value) {
    if (Word == 0)
        Program.StartPattern = Value;
    else if (Word == 1)
        Program.StartStep = Value;
    else if (Word < RampLoopCountWord)
        Program.StepMax[Word - RampStepMaxWord] = Value;
    else if (Word < RampLinkWord)
        Program.LoopCount[Word - RampLoopCountWord] = Value;
    else if (Word < RampSettingsWords)
        Program.LinkPattern[Word - RampLinkWord] = Value;
}

// Values are checked in this order: the start pattern, the start step (16x16 only), then for each
// pattern its step count, loop count, link and step times. Only the first failure is named.
std::optional<std::string> FirstOutOfRange(const RampProgram& Program, RampKind Kind) {
    const int n = PatternsOf(Kind);
    // Joins the name and the value with a space, for example "Pat. 2 Loop Count 150".
    const auto named = [](const std::string& What, int32_t Value) { return What + " " + std::to_string(Value); };
    if (!InRange(Program.StartPattern, 0, n - 1)) return named(RampStartPatternCaption, Program.StartPattern);
    if (Kind == RampKind::Large && !InRange(Program.StartStep, 0, RampPatternsLarge - 1))
        return named(RampStartStepCaption, Program.StartStep);
    for (int p = 0; p < n; ++p) {
        const std::string pattern = PatternName(p) + " ";
        if (!InRange(Program.StepMax[p], 0, n - 1)) return named(pattern + MsgStepMax, Program.StepMax[p]);
        if (!InRange(Program.LoopCount[p], 0, RampMostLoops))
            return named(pattern + MsgLoopCount, Program.LoopCount[p]);
        if (!InRange(Program.LinkPattern[p], 0, LinkItemCount(Kind) - 1))
            return named(pattern + MsgLinkPattern, Program.LinkPattern[p]);
        for (int s = 0; s < n; ++s) {
            const int32_t time = Program.StepTime[StepIndex(Kind, p, s)];
            if (!InRange(time, 0, RampMostMinutes)) return named(pattern + MsgTime + std::to_string(s), time);
        }
    }
    return std::nullopt;
}

void TakeSteps(std::span<const uint8_t> Bytes, RampKind Kind, RampProgram& Program) {
    const int steps = PatternsOf(Kind) * PatternsOf(Kind);
    // Stops early when the bytes run out, leaving the remaining steps as they were.
    for (int k = 0; k < steps && static_cast<size_t>(StepBytes * (k + 1)) <= Bytes.size(); ++k) {
        // The cast through int16_t turns 0xFFFB into the set point -5; the time stays unsigned, 0
        // .. 65535.
        Program.SetPoint[k] = static_cast<int16_t>(WordAt(Bytes, StepBytes * k));
        Program.StepTime[k] = WordAt(Bytes, StepBytes * k + 2);
    }
}

void PutSteps(const RampProgram& Program, RampKind Kind, std::span<uint8_t> Out) {
    const int steps = PatternsOf(Kind) * PatternsOf(Kind);
    for (int k = 0; k < steps && static_cast<size_t>(StepBytes * (k + 1)) <= Out.size(); ++k) {
        PutWord(Out, StepBytes * k, Program.SetPoint[k]);
        PutWord(Out, StepBytes * k + 2, Program.StepTime[k]);
    }
}

std::string SetPointText(int32_t Tenths) {
    // The sign goes first, also when the whole part is 0.
    const int32_t a = std::abs(Tenths);
    // -5 gives "-0.5" and 125 gives "12.5".
    return (Tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

std::string StepTimeText(int32_t Minutes) {
    // 90 minutes give "01:30".
    return IntToDecFixed(Minutes / 60, 2) + ":" + IntToDecFixed(Minutes % 60, 2);
}

std::string LinkText(RampKind Kind, int32_t Link) {
    // End is matched before End&Stop; any other code is named as a pattern.
    if (Link == LinkEndOf(Kind)) return MsgEnd;
    if (Kind == RampKind::Large && Link == RampLinkEndStop) return MsgStopLink;
    return PatternName(Link);
}

std::string LinkItemText(RampKind Kind, int Index) {
    if (Index == LinkEndOf(Kind)) return MsgEnd;
    if (Kind == RampKind::Large && Index == RampLinkEndStop) return RampEndStopItem;
    return RampPatternItem + std::to_string(Index);
}
