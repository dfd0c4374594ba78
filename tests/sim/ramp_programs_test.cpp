// The ramp/soak programs of the simulated controllers: the registers of
// each map, and the program image the models other than 'G' read.
#include "sim/ramp_programs.h"

#include <gtest/gtest.h>

#include "sim/controller_models.h"

namespace {
Pdu Read(uint16_t Register, uint16_t Count = 1) {
    Pdu p{modbus_function::ReadRegisters, {}};
    AppendWord(p.Data, Register);
    AppendWord(p.Data, Count);
    return p;
}

Pdu Write(uint16_t Register, uint16_t Value) {
    Pdu p{modbus_function::WriteRegister, {}};
    AppendWord(p.Data, Register);
    AppendWord(p.Data, Value);
    return p;
}

uint16_t Word(Station& S, uint16_t Register) { return WordAt(S.Answer(Read(Register))->Data, 1); }
}  // namespace

TEST(RampPrograms, TheSmallMapReadsItsStepsAsAnImageThatFollowsTheirWrites) {
    for (ControllerModel model : {ControllerModel::B, ControllerModel::C}) {
        SCOPED_TRACE(static_cast<int>(model));
        Station s = MakeController(1, LineFormat{}, model);
        // Start pattern 0; pattern 0 runs steps 0-3 and links to 1, which
        // runs twice and ends.
        const uint16_t settings[] = {0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 8, 8, 8, 8, 8, 8, 8};
        for (int i = 0; i < 25; ++i) EXPECT_EQ(Word(s, static_cast<uint16_t>(0x4767 + i)), settings[i]) << i;
        EXPECT_EQ(Word(s, 0x4780), 1000);
        EXPECT_EQ(Word(s, 0x4781), 30);

        ASSERT_EQ(s.Answer(Write(0x4786, static_cast<uint16_t>(-255))), Write(0x4786, static_cast<uint16_t>(-255)));
        ASSERT_EQ(s.Answer(Write(0x47FF, 900)), Write(0x47FF, 900));
        std::array<int, 256> image{};
        image.fill(-1);
        for (int n = 0; n < 256; ++n) {
            const uint16_t answer = Word(s, 0x474D);
            image[answer >> 8] = answer & 0xFF;
        }
        // Step 3 of pattern 0: -25.5 is 0xFF01.
        EXPECT_EQ(image[12], 0xFF);
        EXPECT_EQ(image[13], 0x01);
        EXPECT_EQ(image[2], 0);
        EXPECT_EQ(image[3], 30);
        EXPECT_EQ(image[254], 900 >> 8);
        EXPECT_EQ(image[255], 900 & 0xFF);
        // The parameter image that a ramp/soak read takes first.
        EXPECT_EQ(Word(s, 0x474C) >> 8, 0);
        EXPECT_EQ(Word(s, 0x474C) >> 8, 1);
        EXPECT_EQ(s.Answer(Read(0x474D, 2)), ExceptionPdu(0x03, modbus_error::IllegalValue));
    }
}

TEST(RampPrograms, TheLargeMapHoldsSixteenPatternsOfSixteenSteps) {
    Station g = MakeController(1, LineFormat{}, ControllerModel::G);
    for (uint16_t r = 0x1200; r < 0x1430; ++r) ASSERT_TRUE(g.Registers().Has(r)) << std::hex << r;
    EXPECT_EQ(Word(g, 0x1400), 3);   // step count of pattern 0
    EXPECT_EQ(Word(g, 0x1401), 1);
    EXPECT_EQ(Word(g, 0x1411), 1);   // loop count of pattern 1
    EXPECT_EQ(Word(g, 0x1420), 1);   // link of pattern 0
    EXPECT_EQ(Word(g, 0x142F), 16);  // End
    EXPECT_EQ(Word(g, 0x1200 + 2 * 16), 1500);  // pattern 1, step 0
    EXPECT_EQ(Word(g, 0x1200 + 2 * 16 + 1), 30);
    EXPECT_EQ(g.Answer(Write(0x1129, 1)), Write(0x1129, 1));
    EXPECT_EQ(g.Answer(Write(0x4760, 5)), Write(0x4760, 5));
    EXPECT_EQ(Word(g, 0x4760), 5);
    EXPECT_FALSE(g.Registers().Has(0x1430));
}

// Ramp/soak is not for model 'A': it has no programs and no image of them.
TEST(RampPrograms, ModelAHasNone) {
    Station a = MakeController(1, LineFormat{}, ControllerModel::A);
    for (const uint16_t r : {0x474C, 0x474D, 0x4767, 0x4780, 0x47FF})
        EXPECT_EQ(a.Answer(Read(r)), ExceptionPdu(0x03, modbus_error::IllegalAddress)) << std::hex << r;
}
