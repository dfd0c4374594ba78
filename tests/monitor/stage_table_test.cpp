// The poll stage table, and the simulated controllers that answer it.
#include <gtest/gtest.h>

#include "monitor/stage_table.h"
#include "sim/controller_models.h"

namespace {
// A read-holding-registers request (0x03) of Count words from Register.
StageRequest R(uint16_t Register, uint16_t Count) { return {0x03, Register, Count}; }
}  // namespace

// Each case gives a stage, a model letter and the lock flag, with the request the table must give
// or nullopt where that model has nothing at that stage.
TEST(StageTable, RequestsByStageAndModel) {
    struct Case {
        uint16_t stage;
        uint8_t model;
        bool locked;
        std::optional<StageRequest> request;
    } cases[] = {
        {0, 'B', false, StageRequest{0x67, 0x0012, 3}},
        {0, 0xFF, false, StageRequest{0x67, 0x0012, 3}},  // identification comes first for any
        {1, 'A', false, R(0x470F, 2)},
        {1, 'C', true, R(0x4751, 1)},
        {2, 'C', true, R(0x4728, 1)},
        {2, 'C', false, R(0x471A, 6)},
        {4, 'A', false, R(0x4718, 8)},
        {6, 'C', false, R(0x4723, 6)},
        {7, 'G', false, R(0x11B0, 7)},
        {8, 'A', false, R(0x4762, 6)},
        {9, 'G', false, R(0x1182, 8)},
        {10, 'B', false, R(0x4700, 1)},
        {15, 'A', false, R(0x4731, 1)},
        {15, 'G', false, R(0x4720, 8)},
        {19, 'C', true, R(0x4701, 7)},
        {20, 'B', false, std::nullopt},
        {24, 'G', false, R(0x4756, 1)},
        {25, 'A', false, R(0x4720, 8)},
        {26, 'A', false, std::nullopt},
        {26, 'C', false, R(0x4737, 2)},
        {32, 'G', false, R(0x475F, 1)},
        {40, 'B', false, R(0x4700, 2)},
        {2, 'D', false, std::nullopt},
        {2, 0xFF, false, std::nullopt},
    };
    // The stage and model are printed on failure; the model is a uint8_t, so it prints as a
    // character.
    for (const Case& c : cases) EXPECT_EQ(StageRequestFor(c.stage, c.model, c.locked), c.request) << c.stage << c.model;
}

// Every request of a model's stages is one its simulated controller answers.
TEST(StageTable, TheSimulatedControllersAnswerEveryStage) {
    // Model C is checked both unlocked and locked, since the lock changes its stages.
    struct Model {
        ControllerModel sim;
        uint8_t letter;
        bool locked;
    } models[] = {
        {ControllerModel::A, 'A', false}, {ControllerModel::B, 'B', false}, {ControllerModel::C, 'C', false},
        {ControllerModel::C, 'C', true},  {ControllerModel::G, 'G', false},
    };
    for (const Model& m : models) {
        // A station-1 controller of the model, with the default line format.
        Station station = MakeController(1, LineFormat{}, m.sim);
        // Stages 0 to 32 inclusive; a stage with no request for the model is skipped.
        for (uint16_t stage = 0; stage <= 32; ++stage) {
            const auto request = StageRequestFor(stage, m.letter, m.locked);
            // Model 'A' runs no program: the program's status is never asked of it.
            if (!request || (m.letter == 'A' && stage == 8)) continue;
            // The request as a PDU: register high byte, register low byte, then the count as a
            // high byte of 0 and its low byte.
            const Pdu ask{request->Function,
                          {static_cast<uint8_t>(request->Register >> 8), static_cast<uint8_t>(request->Register),
                           0, static_cast<uint8_t>(request->Count)}};
            const auto answer = station.Answer(ask);
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->Function, request->Function) << m.letter << " stage " << stage;
            // A read reply's data is one byte count followed by two bytes per register, so a count
            // of 8 gives 17 bytes and the identify's 3 gives 7.
            EXPECT_EQ(answer->Data.size(), 1u + 2 * request->Count) << m.letter << " stage " << stage;
        }
    }
}
