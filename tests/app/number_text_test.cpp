/*
 * Pins the number-text helpers with tables of inputs: fixed-width decimal text, the signed reading
 * of a 16-bit word, decimal text scaled to an integer at two levels of strictness, hex padding,
 * the zero mask that completes a fraction, and a scaled value turned back into text with its range
 * message.
 */
#include "app/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A width of zero or less gives empty text. A value too big for the width becomes all nines, so
// 100 in width 2 gives 99, and a negative value becomes all zeros.
TEST(NumberText, IntToDecFixed) {
    struct Case {
        int value;
        int n;
        const char* text;
    } cases[] = {
        {7, 3, "007"},
        {0, 2, "00"},
        {99, 2, "99"},
        {123, 12, "000000000123"},
        {2147483647, 10, "2147483647"},
        // Values that do not fit are clamped to the width.
        {100, 2, "99"},
        {2147483647, 3, "999"},
        {-5, 2, "00"},
        {5, 0, ""},
        {5, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IntToDecFixed(c.value, c.n), c.text) << c.value << " n=" << c.n;
}

TEST(NumberText, WordToSignedStr) {
    struct Case {
        uint16_t w;
        const char* text;
    } cases[] = {{0, " 0"}, {32767, " 32767"}, {32768, "-32768"}, {65535, "-1"}, {65436, "-100"}};
    // The word is read in two's complement, so 65436 is 65436 - 65536 = -100. A value of zero or
    // more gets a leading space where the sign would be.
    for (const Case& c : cases) EXPECT_EQ(WordToSignedStr(c.w), c.text) << c.w;
}

TEST(NumberText, StrToScaledInt) {
    struct Case {
        const char* text;
        int d;
        int32_t value;
    } cases[] = {
        {"12.5", 2, 1250},
        {"-3", 1, -30},
        {"1.25", 0, 1},
        {"5.", 2, 500},
        {"", 2, 0},
        {"   ", 1, 0},
        {"-", 0, 0},
        {"  -12.345", 3, -12345},
        {"12.34567", 2, 1234},
        {"0.05", 1, 0},
        {"7.x", 1, ScaledIntError},
        {"1.2x", 3, ScaledIntError},
        {"1.2x", 1, 12},  // past the d-th fraction digit nothing is read
        {"1,5", 0, ScaledIntError},
        {"1,5", 3, ScaledIntError},
        {"- 5", 0, ScaledIntError},
        {"5 ", 0, ScaledIntError},
        {"+5", 0, ScaledIntError},
        // The error value is never negated.
        {"-7.x", 1, ScaledIntError},
        // Register range: -32768 .. 65535 after scaling.
        {"65535", 0, 65535},
        {"6553.5", 1, 65535},
        {"-32768", 0, -32768},
        {"-3276.8", 1, -32768},
        {"65536", 0, ScaledIntError},
        {"6553.6", 1, ScaledIntError},
        {"-32769", 0, ScaledIntError},
        {"100", 3, ScaledIntError},
        // Long digit strings neither overflow nor wrap into range.
        {"99999999999999999999999999", 0, ScaledIntError},
        {"-99999999999999999999999999", 0, ScaledIntError},
        {"18446744073709551616", 0, ScaledIntError},
        {"4294967296", 0, ScaledIntError},
        {"4294967297", 0, ScaledIntError},
        {"99999999999999999999.9", 1, ScaledIntError},
        {"000000000000000000000000012", 0, 12},
        {"0.99999999999999999999", 3, 999},
    };
    // The text is scaled by 10^d and cut, not rounded, after d fraction digits, so "12.34567" with
    // d=2 gives 1234. Leading spaces are allowed but trailing ones and '+' are not. Empty, blank
    // or a lone '-' give 0. The result must lie in -32768..65535, so "100" with d=3, which is
    // 100000, is an error.
    for (const Case& c : cases) EXPECT_EQ(StrToScaledInt(c.text, c.d), c.value) << '"' << c.text << "\" d=" << c.d;
}

TEST(NumberText, ATypedNumberIsDigitsToItsEnd) {
    struct Case {
        const char* text;
        int d;
        std::optional<int64_t> value;
    } cases[] = {
        // Digits past the last one read are ignored, as StrToScaledInt does.
        {"40.05", 1, 400},
        {"12.5", 0, 12},
        {"12.", 1, 120},
        {"-12.345", 2, -1234},
        {"1228.8", 1, 12288},
        {"99999", 1, 999990},
        // Anything else after the point makes it no number.
        {"1.5e3", 1, std::nullopt},
        {"12.5x", 1, std::nullopt},
        {"1.2.3", 1, std::nullopt},
        {"40.0 ", 1, std::nullopt},
        {"12.x", 0, std::nullopt},
        {"1.2x", 3, std::nullopt},
        {"7.x", 1, std::nullopt},
        {"1x", 1, std::nullopt},
    };
    // Unlike StrToScaledInt, ScaledDecimal checks everything after the point, so "12.5x" with d=1
    // is no number although its digits would give 125. It keeps no register range either: "99999"
    // with d=1 gives 999990.
    for (const Case& c : cases) EXPECT_EQ(ScaledDecimal(c.text, c.d), c.value) << '"' << c.text << "\" d=" << c.d;
}

TEST(NumberText, PadHex) {
    struct Case {
        const char* text;
        int width;
        const char* padded;
    } cases[] = {
        {"1A", 4, "001A"},
        {"", 2, "00"},
        {"1a", 4, ""},
        {"G", 2, ""},
        {"12345", 4, "12345"},
        {"1a", 0, "1a"},
        {"xyz", -1, "xyz"},
    };
    // Only upper-case hex is padded, so "1a" or "G" give empty text. A text longer than the width
    // is kept, and a width of zero or less returns the text unchecked.
    for (const Case& c : cases) EXPECT_EQ(PadHex(c.text, c.width), c.padded) << c.text << " width=" << c.width;
}

TEST(NumberText, DecimalZeroMaskCompletesTheFraction) {
    struct Case {
        const char* text;
        const char* mask;
    } cases[] = {
        {"12.5", "00"}, {"125", ""}, {" -3.", "0"}, {"", ""}, {"  ", ""}, {"-", ""}, {".", "0"}, {"1.2.3", "0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalZeroMask(c.text), c.mask) << '"' << c.text << '"';

    // Padded this way a text keeps its value.
    const std::string text = "12.5";
    // The mask "00" makes "12.500"; with d=2 the digits past "12.50" are not read, so the value
    // stays 1250.
    EXPECT_EQ(StrToScaledInt(text + DecimalZeroMask(text), 2), 1250);
}

TEST(NumberText, ScaledTextAndTheRangeTold) {
    struct Case {
        int64_t value;
        int decimals;
        const char* text;
    } cases[] = {
        {-32768, 2, "-327.68"}, {32767, 1, "3276.7"}, {5, 2, "0.05"},  {-5, 3, "-0.005"},
        {0, 1, "0.0"},          {-10000, 1, "-1000.0"}, {1234, 0, "1234"}, {-7, -1, "-7"},
    };
    // The value is divided by 10^decimals and shown with that many places. The sign is kept even
    // when the whole part is 0, as -5 with 3 gives -0.005, and negative decimals show the plain
    // integer.
    for (const Case& c : cases) EXPECT_EQ(ScaledText(c.value, c.decimals), c.text) << c.value << "/" << c.decimals;
    EXPECT_EQ(ValueRangeMessage(-32768, 32767, 2), "The value must be from -327.68 to 327.67: it was not taken.");
}
