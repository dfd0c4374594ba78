/*
 * Checks TStrBuf, a text buffer with a maximum length, a cursor and a search. Each edit in a table
 * runs on a fresh "hello" in a buffer with maximum length 8. The test then checks the text, the
 * length, the maximum and the buffer length, which the tests expect to be one more than the
 * maximum. Copy, Insert, Delete, Pos and the cursor count from 1, while GetChar and SetChar count
 * from 0.
 */
#include "serial/string_buffer.h"

#include <gtest/gtest.h>

namespace {
// Starting at maximum length 8 means any text longer than 8 shows whether Append grows the buffer.
TStrBuf Holding(const char* Text) {
    TStrBuf b(8);
    b.Append(Text);
    return b;
}

// Copying from position 1 for the full length gives the whole text, so the tests can compare plain
// strings.
std::string TextOf(const TStrBuf& B) { return B.Copy(1, B.GetLen()); }
}  // namespace

TEST(StrBuf, EditingOperations) {
    // Insert puts text before a 1-based position from 1 to the length, and 0 or a position past
    // the text changes nothing. Append grows the maximum only to the length needed, which is 19
    // for "helloworld and more".
    struct Case {
        const char* name;
        void (*edit)(TStrBuf&);
        const char* text;
        size_t maxLen;
    } cases[] = {
        {"append grows", [](TStrBuf& b) { b.Append("world and more"); }, "helloworld and more", 19},
        {"append within", [](TStrBuf& b) { b.Append("!"); }, "hello!", 8},
        {"append zero-terminated", [](TStrBuf& b) { b.AppendBuff("xy"); }, "helloxy", 8},
        {"append nothing", [](TStrBuf& b) { b.AppendBuff(nullptr); }, "hello", 8},
        {"append buffer", [](TStrBuf& b) { b.AppendTStrBuf(Holding("12")); }, "hello12", 8},
        {"insert before 2", [](TStrBuf& b) { b.Insert("XY", 2); }, "hXYello", 8},
        {"insert at the end", [](TStrBuf& b) { b.Insert("XY", 5); }, "hellXYo", 8},
        {"insert past the end", [](TStrBuf& b) { b.Insert("XY", 6); }, "hello", 8},
        {"insert at 0", [](TStrBuf& b) { b.Insert("XY", 0); }, "hello", 8},
        {"prepend", [](TStrBuf& b) { b.Prepend(">> "); }, ">> hello", 8},
        {"delete 2 from 2", [](TStrBuf& b) { b.Delete(2, 2); }, "hlo", 8},
        {"delete past the end", [](TStrBuf& b) { b.Delete(4, 10); }, "hel", 8},
        {"delete outside", [](TStrBuf& b) { b.Delete(6, 1); }, "hello", 8},
        {"delete none", [](TStrBuf& b) { b.Delete(1, 0); }, "hello", 8},
        {"resize keeps L - 1", [](TStrBuf& b) { b.Resize(4); }, "hel", 4},
        {"resize larger", [](TStrBuf& b) { b.Resize(20); }, "hello", 20},
        {"set capacity empties", [](TStrBuf& b) { b.SetMaxLen(8); }, "", 8},
        {"set length", [](TStrBuf& b) { b.SetLen(2); }, "he", 8},
        {"set length beyond", [](TStrBuf& b) { b.SetLen(9); }, "hello", 8},
        {"set a character", [](TStrBuf& b) { b.SetChar(0, 'j'); }, "jello", 8},
        {"set the terminator", [](TStrBuf& b) { b.SetChar(3, '\0'); }, "hel", 8},
        {"clear", [](TStrBuf& b) { b.Clear(); }, "", 8},
    };
    for (const Case& c : cases) {
        TStrBuf b = Holding("hello");
        // Resize to 4 keeps only 3 characters, one fewer than the new maximum. SetMaxLen drops the
        // text even when the size stays the same, and SetLen beyond the maximum is ignored.
        c.edit(b);
        EXPECT_EQ(TextOf(b), c.text) << c.name;
        EXPECT_EQ(b.GetLen(), std::string(c.text).size()) << c.name;
        EXPECT_EQ(b.GetMaxLen(), c.maxLen) << c.name;
        // The buffer holds one byte past the maximum, so maximum 19 gives a buffer length of 20.
        EXPECT_EQ(b.GetBuffLen(), c.maxLen + 1) << c.name;
    }
}

TEST(StrBuf, CopyAndSearch) {
    TStrBuf b = Holding("abcde");
    EXPECT_EQ(b.Copy(4, 10), "de");  // never past the end
    EXPECT_EQ(b.Copy(2, 3), "bcd");
    EXPECT_EQ(b.Copy(6, 1), "");
    EXPECT_EQ(b.Copy(0, 1), "");
    EXPECT_EQ(b.Copy(1, 0), "");
    EXPECT_EQ(b.GetChar(4), 'e');
    EXPECT_EQ(b.GetChar(5), '\0');

    TStrBuf s = Holding("abcabc");
    // Pos returns the 1-based start of the first hit, 3 for "ca" in "abcabc", and 0 on a miss or
    // an empty pattern.
    EXPECT_EQ(s.Pos("ca"), 3u);
    EXPECT_EQ(s.GetCurChar(), 'c');  // the cursor went to the hit
    // PosIdx starts searching at position 2, which skips the first "abc", so the hit is the second
    // one at 4.
    EXPECT_EQ(s.PosIdx("abc", 2), 4u);
    EXPECT_EQ(s.GetCurChar(), 'a');
    EXPECT_EQ(s.Pos("x"), 0u);
    EXPECT_EQ(s.GetCurChar(), 'a');  // a miss leaves it
    // Position 7 lies past the 6-character text, so the search finds nothing.
    EXPECT_EQ(s.PosIdx("a", 7), 0u);
    EXPECT_EQ(s.Pos(""), 0u);
}

TEST(StrBuf, CursorStaysOnTheText) {
    TStrBuf b = Holding("abc");
    b.First();
    EXPECT_EQ(b.GetCurChar(), 'a');
    b.Prev();
    EXPECT_EQ(b.GetCurChar(), 'a');
    b.Next();
    EXPECT_EQ(b.GetCurChar(), 'b');
    b.Last();
    EXPECT_EQ(b.GetCurChar(), 'c');
    // MoveBy stops one past the last character, so 5 steps from 'c' land on the terminator.
    b.MoveBy(5);
    EXPECT_EQ(b.GetCurChar(), '\0');  // just after the text
    b.GotoPos(2);
    EXPECT_EQ(b.GetCurChar(), 'b');
    b.MoveBy(-1);
    EXPECT_EQ(b.GetCurChar(), 'a');

    TStrBuf copy;
    b.GotoPos(3);
    // Assign takes the text, the maximum length and the cursor position from b.
    copy.Assign(b);
    EXPECT_EQ(TextOf(copy), "abc");
    EXPECT_EQ(copy.GetMaxLen(), 8u);
    EXPECT_EQ(copy.GetCurChar(), 'c');
    b.SetLen(1);  // the cursor follows a shorter text
    EXPECT_EQ(b.GetCurChar(), '\0');
}
