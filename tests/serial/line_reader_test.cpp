#include "serial/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
// A stream that cannot seek, as a pipe.
class UnseekableStream : public std::istream {
public:
    explicit UnseekableStream(const std::string& Text) : std::istream(nullptr), buffer_(Text) { rdbuf(&buffer_); }

private:
    struct Buffer : std::stringbuf {
        using std::stringbuf::stringbuf;
        pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(off_type(-1)); }
        pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(off_type(-1)); }
    } buffer_;
};

// The lines of Text, the same whether the stream can seek or not.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> seen[2];
    for (const bool seekable : {true, false}) {
        std::unique_ptr<std::istream> stream;
        if (seekable)
            stream = std::make_unique<std::istringstream>(Text);
        else
            stream = std::make_unique<UnseekableStream>(Text);
        TLineReader reader(std::move(stream));
        while (!reader.Eof()) seen[seekable].push_back(reader.NextLine());
        EXPECT_EQ(reader.NextLine(), "");  // nothing after the end
    }
    EXPECT_TRUE(seen[false] == seen[true]) << "a stream that cannot seek reads otherwise";
    return seen[true];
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
