#include "serial/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
std::vector<std::string> Lines(const std::string& Text) {
    TLineReader reader(std::make_unique<std::istringstream>(Text));
    std::vector<std::string> lines;
    while (!reader.Eof()) lines.push_back(reader.NextLine());
    EXPECT_EQ(reader.NextLine(), "");  // nothing after the end
    return lines;
}

using L = std::vector<std::string>;
}  // namespace

TEST(LineReader, LineEndsAndTheEndOfFileMarker) {
    EXPECT_EQ(Lines("one\r\ntwo\r\n"), (L{"one", "two"}));  // no empty line after the last end
    EXPECT_EQ(Lines("one\rtwo"), (L{"one", "two"}));  // the last line needs no end
    EXPECT_EQ(Lines("one\r\n\r\nthree\r\n"), (L{"one", "", "three"}));
    EXPECT_EQ(Lines("one\r\ntwo\x1A"), (L{"one", "two"}));
    EXPECT_EQ(Lines("one\r\n\x1A"), (L{"one"}));
    EXPECT_EQ(Lines("a\nb\r\n"), (L{"a\nb"}));  // only a carriage return ends a line
    EXPECT_EQ(Lines(""), L{});
}

TEST(LineReader, LinesAcrossThePageBoundary) {
    const size_t page = TLineReader::PageSize;
    const std::string first(page - 3, 'a');
    // A line that runs over the boundary is joined from both pages; a line
    // feed that opens a page belongs to the carriage return that ended the last.
    EXPECT_TRUE(Lines(first + "\r\nbcdef\r\n") == (L{first, "bcdef"}));
    EXPECT_TRUE(Lines(first + "xyz\r\nnext") == (L{first + "xyz", "next"}));
    EXPECT_TRUE(Lines(std::string(page - 1, 'a') + "\r\nnext\r\n") == (L{std::string(page - 1, 'a'), "next"}));

    // A full last page: its final marker is dropped, and the line keeps no end.
    EXPECT_TRUE(Lines(std::string(page - 1, 'q') + "\x1A") == (L{std::string(page - 1, 'q')}));
    const std::string twoPages = std::string(2 * page - 1, 'z');
    EXPECT_TRUE(Lines(twoPages + "\x1A") == (L{twoPages}));
    EXPECT_TRUE(Lines(twoPages + "y") == (L{twoPages + "y"}));
}
