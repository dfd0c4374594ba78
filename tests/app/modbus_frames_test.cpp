/*
 * Checks AnswerLengthOf, which tells from a framed request how long a sound answer to it will be,
 * in RTU bytes or ASCII characters, and gives 0 when it cannot say.
 */
#include "app/modbus_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
TEST(AnswerLengthOf, EachRequestsSoundAnswerInBothFramings) {
    struct Row {
        const char* What;
        std::vector<uint8_t> Body;
        size_t Rtu;  // ASCII: twice that and one
    };
    const std::vector<Row> rows = {
        {"a read of one word", {1, 0x03, 0x47, 0x00, 0x00, 0x01}, 7},
        {"a read of eight words", {1, 0x03, 0x47, 0x20, 0x00, 0x08}, 21},
        {"a write", {1, 0x06, 0x47, 0x01, 0x01, 0x2C}, 8},
        {"a bit write", {1, 0x05, 0x00, 0x01, 0xFF, 0x00}, 8},
        {"a multi-word write", {1, 0x10, 0x10, 0x00, 0x00, 0x01, 0x02, 0x00, 0x64}, 8},
        {"a read of nine bits", {1, 0x02, 0x00, 0x00, 0x00, 0x09}, 7},
        {"any other function", {1, 0x67, 0x00, 0x12, 0x00, 0x03}, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AnswerLengthOf(CommMode::Rtu, FrameRequest(CommMode::Rtu, r.Body)), r.Rtu) << r.What;
        // An ASCII answer swaps the two CRC bytes for one LRC byte, all sent as hex pairs between
        // a colon and CR LF, so 7 RTU bytes become 1 + 2*(7-2+1) + 2 = 15 characters.
        EXPECT_EQ(AnswerLengthOf(CommMode::Ascii, FrameRequest(CommMode::Ascii, r.Body)), r.Rtu ? 2 * r.Rtu + 1 : 0)
            << r.What;
    }
    // Too short to say.
    EXPECT_EQ(AnswerLengthOf(CommMode::Rtu, std::vector<uint8_t>{1, 3}), 0u);
    EXPECT_EQ(AnswerLengthOf(CommMode::Ascii, std::vector<uint8_t>{':', '0', '1', '\r', '\n'}), 0u);
}
}  // namespace
