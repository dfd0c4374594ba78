/*
 * Tests the message table: rows are sorted by absolute code with no two codes of the same
 * magnitude, each row is found again by the search, and ErrorMsg, LoadMessageStr and LoadMessageZ
 * give a code's text (a negative code gives the same text as its positive), the system's text
 * cleaned to one line, or an empty string when nothing matches.
 */
#include "serial/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MessageTable, OrderedByMagnitudeWithoutRepeats) {
    const auto table = MessageNumberLookup();
    ASSERT_FALSE(table.empty());
    // Strict less-than on absolute values rules out a code and its negation both being rows, so -5
    // and 5 share one entry, as the look-up cases expect.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(std::abs(table[i - 1].Code), std::abs(table[i].Code)) << "row " << i;
}

TEST(MessageTable, EveryEntryIsFoundBySearch) {
    // The cast narrows to 16 bits, so this passes only while every code in the table fits in
    // int16_t.
    for (const MessageEntry& e : MessageNumberLookup())
        EXPECT_EQ(MessageNumberToString(static_cast<int16_t>(e.Code)), e.Text) << e.Code;
}

TEST(MessageTable, LookUpCases) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "OK"},
        {5, "File access denied"},
        {-5, "File access denied"},
        {-2008, "ie_Open - device already open"},
        {-2001, "ie_BadId - Specified comport doesn't exist"},
        {-6006, "Fatal time out"},
        {15001, "No event"},
        {15742, "CHARSET"},
        {1000, ""},
    };
    // A code with no row and no system text, such as 1000, yields an empty string rather than an
    // error.
    for (const Case& c : cases) EXPECT_EQ(ErrorMsg(c.code), c.text) << c.code;
}

TEST(MessageTable, SystemTextIsCleanedToOneLine) {
    // 87 has no text of the layer's own: the system's, its line end as one blank.
    const std::string text = LoadMessageStr(87);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ' ');
    EXPECT_EQ(text.find("  "), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The sign is dropped before the look-up, so -87 gives the same cleaned system text as 87.
    EXPECT_EQ(LoadMessageStr(-87), text);
    EXPECT_EQ(LoadMessageStr(999), "");
}

TEST(MessageTable, LoadMessageZCopiesTheText) {
    char buffer[256];
    // The returned pointer is compared as a C string, so the text must be copied with its
    // terminator into the 256-byte buffer.
    EXPECT_STREQ(LoadMessageZ(buffer, -3007), "Buffer is empty");
}
