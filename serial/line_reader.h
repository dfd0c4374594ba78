#pragma once
// Lines of a text stream, read a page of 4096 bytes at a time. A line ends
// at a carriage return; a line feed right after it is skipped. The
// end-of-file character 26 at the very end is not text, and a last line
// without an end still counts. The stream need not seek: a pipe will do.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

class TLineReader {
public:
    static constexpr size_t PageSize = 4096;

    // Takes the stream and reads the first page.
    explicit TLineReader(std::unique_ptr<std::istream> Stream);

    // The next line without its end; "" once the stream is exhausted.
    std::string NextLine();
    // True once every line has been taken.
    bool Eof() const { return FEndOfStream && FNext >= FEnd; }

private:
    void ReadPage();

    std::unique_ptr<std::istream> FStream;
    char FPage[PageSize + 1] = {};  // room for the carriage return of a short page
    size_t FNext = 0;
    size_t FEnd = 0;
    bool FEndOfStream = false;
};
