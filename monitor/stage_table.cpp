/*
 * Holds one row per poll stage or stage range, with a read request in each model's column, and
 * looks up the request for a stage, a model and the lock state of a model 'C'. The lookup checks
 * in order: the identify stage, a known model, a stage past the last, then the rows. A Function of
 * 0 in the chosen column means the model has no such stage.
 */
#include "monitor/stage_table.h"

#include "monitor/monitor_constants.h"

namespace {
// One stage's requests by model; a Function of 0 is a stage the model does
// not have. 'C' has two columns, locked and unlocked.
struct StageRow {
    // The inclusive stage range the row covers; only 11-14 spans more than one stage.
    uint16_t First, Last;
    StageRequest A, B, CLocked, C, G;
};

// Every table entry is a read of Count registers starting at Register.
constexpr StageRequest R(uint16_t Register, uint16_t Count) { return {FnRead, Register, Count}; }
constexpr StageRequest None{0, 0, 0};

constexpr StageRow Stages[] = {
    {1, 1, R(0x470F, 2), R(0x4724, 2), R(0x4751, 1), R(0x4751, 1), R(0x4724, 2)},
    {2, 2, R(0x4728, 4), R(0x4717, 4), R(0x4728, 1), R(0x471A, 6), R(0x4717, 4)},
    {3, 3, R(0x4700, 2), R(0x4700, 4), R(0x4700, 2), R(0x4700, 4), R(0x4700, 4)},
    {4, 4, R(0x4718, 8), R(0x4728, 8), R(0x4728, 1), R(0x4728, 8), R(0x4728, 8)},
    {5, 5, R(0x4700, 2), R(0x4700, 4), R(0x4700, 2), R(0x4700, 4), R(0x4700, 4)},
    {6, 6, R(0x471C, 3), R(0x4723, 7), R(0x4728, 1), R(0x4723, 6), R(0x4723, 7)},
    {7, 7, R(0x4733, 1), R(0x4751, 1), R(0x4751, 1), R(0x4751, 1), R(0x11B0, 7)},
    {8, 8, R(0x4762, 6), R(0x4762, 6), R(0x4762, 6), R(0x4762, 6), R(0x4762, 6)},
    {9, 9, R(0x4700, 2), R(0x4700, 2), R(0x4700, 2), R(0x4700, 2), R(0x1182, 8)},
    {10, 10, R(0x4700, 1), R(0x4700, 1), R(0x4700, 1), R(0x4700, 1), R(0x118B, 1)},
    {11, 14, R(0x4700, 2), R(0x4700, 2), R(0x4700, 2), R(0x4700, 2), R(0x4700, 2)},
    {15, 15, R(0x4731, 1), R(0x4720, 8), R(0x4720, 8), R(0x4720, 8), R(0x4720, 8)},
    {16, 16, R(0x4710, 8), R(0x4710, 8), R(0x4710, 8), R(0x4710, 8), R(0x4710, 8)},
    {17, 17, R(0x4718, 8), R(0x4718, 8), R(0x4718, 8), R(0x4718, 8), R(0x4718, 8)},
    {18, 18, R(0x4708, 8), R(0x4708, 8), R(0x4708, 8), R(0x4708, 8), R(0x4708, 8)},
    {19, 19, R(0x4701, 7), R(0x4701, 7), R(0x4701, 7), R(0x4701, 7), R(0x4701, 7)},
    {20, 20, None, None, None, None, R(0x1108, 6)},
    {21, 21, None, None, None, None, R(0x1116, 6)},
    {22, 22, None, None, None, None, R(0x1120, 8)},
    {23, 23, None, None, None, None, R(0x1100, 8)},
    {24, 24, None, None, None, None, R(0x4756, 1)},
    {25, 25, R(0x4720, 8), R(0x4730, 7), R(0x4730, 7), R(0x4730, 7), R(0x4730, 7)},
    {26, 26, None, R(0x4737, 2), R(0x4737, 2), R(0x4737, 2), R(0x4737, 2)},
    {27, 27, None, None, None, None, R(0x1128, 8)},
    {28, 28, None, None, None, None, R(0x4760, 8)},
    {29, 29, None, None, None, None, R(0x1180, 1)},
    {30, 30, None, None, None, None, R(0x111C, 3)},
    {31, 31, None, None, None, None, R(0x110E, 7)},
    {32, 32, None, None, None, None, R(0x475F, 1)},
};
// Past the last stage: as stages 11-14.
constexpr StageRequest Beyond = R(0x4700, 2);
constexpr StageRequest Identify{FnIdentify, 0x0012, 3};
}  // namespace

bool KnownModel(uint8_t Model) { return Model == ModelA || Model == ModelB || Model == ModelC || Model == ModelG; }

std::optional<StageRequest> StageRequestFor(uint16_t Stage, uint8_t Model, bool LockedC) {
    // Checked before the model, so stage 0 is answered for any Model value.
    if (Stage == StageIdentify) return Identify;
    if (!KnownModel(Model)) return std::nullopt;
    // Stages past StageLastG skip the table and all get Beyond, whatever the model.
    if (Stage > StageLastG) return Beyond;
    for (const StageRow& row : Stages) {
        if (Stage < row.First || Stage > row.Last) continue;
        // Only model 'C' reaches the last two columns, since KnownModel already turned away the
        // rest. LockedC picks between those two columns and is ignored for every other model. For
        // example, stage 12 for model 'B' falls in row 11-14 and gives a read of 2 registers at
        // 0x4700.
        const StageRequest& r = Model == ModelA   ? row.A
                                : Model == ModelB ? row.B
                                : Model == ModelG ? row.G
                                : LockedC         ? row.CLocked
                                                  : row.C;
        // Stage 20 for model 'A' lands on None, so nothing is sent for it.
        if (r.Function == 0) return std::nullopt;
        return r;
    }
    // Reached by a stage at or below StageLastG that no row covers.
    return std::nullopt;
}
