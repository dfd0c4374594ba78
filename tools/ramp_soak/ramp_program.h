#pragma once
// A ramp/soak program: patterns of steps, each step a set point to reach
// (tenths) and the time to take (minutes), with per pattern the index of
// its last step, a loop count and the pattern that follows, and the pattern
// (and, for model 'G', the step) the program starts at. Widget-free.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tools/tools_constants.h"

// 8 patterns of 8 steps (every model but 'G'), or 16 of 16 ('G').
enum class RampKind { Small, Large };

RampKind RampKindOf(uint8_t Model);
// Patterns, and steps per pattern: 8 or 16.
int PatternsOf(RampKind Kind);
// The link code "End": 8 or 16.
int LinkEndOf(RampKind Kind);
// The link codes: the patterns, "End" and, for model 'G', "End&Stop" (17).
int LinkItemCount(RampKind Kind);

struct RampProgram {
    int32_t StartPattern = 0;
    int32_t StartStep = 0;  // 16x16 only
    std::array<int32_t, RampPatternsLarge> StepMax{};
    std::array<int32_t, RampPatternsLarge> LoopCount{};
    std::array<int32_t, RampPatternsLarge> LinkPattern{};
    std::array<int32_t, RampMostSteps> SetPoint{};
    std::array<int32_t, RampMostSteps> StepTime{};
    bool operator==(const RampProgram&) const = default;
};

// Step s of pattern p: p x N + s.
int StepIndex(RampKind Kind, int Pattern, int Step);
// A link that ends the chain of patterns: "End", "End&Stop", or none of the
// patterns.
bool LinkEndsChain(RampKind Kind, int32_t Link);

// The settings as a write numbers them (RampSettingsWords): 0 the start
// pattern, 1 the start step, then the step counts, loop counts and links.
int32_t SettingsWord(const RampProgram& Program, int Word);
void SetSettingsWord(RampProgram& Program, int Word, int32_t Value);

// The first value of the program the editor cannot take, named as the
// window shows it ("Pat. 2 Loop Count 150"); nothing when all are in their
// ranges (for model 'G' the end codes included).
std::optional<std::string> FirstOutOfRange(const RampProgram& Program, RampKind Kind);

// The steps from words of two bytes each, high byte first, a set point and
// then a time per step: set points are signed, times are not.
void TakeSteps(std::span<const uint8_t> Bytes, RampKind Kind, RampProgram& Program);
// The steps into Out in the same layout.
void PutSteps(const RampProgram& Program, RampKind Kind, std::span<uint8_t> Out);

// Cell texts: a set point in tenths with its sign ("-0.5"), a time as
// hours and minutes ("01:30"), a link as filled from data ("Pat. 3",
// "End", "Stop").
std::string SetPointText(int32_t Tenths);
std::string StepTimeText(int32_t Minutes);
std::string LinkText(RampKind Kind, int32_t Link);
// The link list's item for a link code ("Pattern 3", "End", "End&Stop").
std::string LinkItemText(RampKind Kind, int Index);
