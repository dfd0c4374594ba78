/*
 * Checks that DelayMS waits at least the asked time and that NotBuffer inverts only the bytes it
 * is given.
 */
#include "serial/support_utils.h"

#include <gtest/gtest.h>

#include "serial/ticks.h"

TEST(SupportUtils, DelayAndBufferHelpers) {
    const int64_t start = LayerTimeGetTime();
    DelayMS(30);
    EXPECT_GE(LayerTimeGetTime() - start, 30);

    uint8_t bytes[7] = {0x00, 0xFF, 0x0F, 0xA5, 0x01, 0x80, 0x3C};
    NotBuffer(GetPtr(bytes, 1), 5);  // all but the first and the last
    // Each of bytes 1 to 5 becomes its bitwise complement, so 0xA5 becomes 0x5A.
    const uint8_t expected[7] = {0x00, 0x00, 0xF0, 0x5A, 0xFE, 0x7F, 0x3C};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
}
