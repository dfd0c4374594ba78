#include "serial/line_reader.h"

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = 26;
}  // namespace

TLineReader::TLineReader(std::unique_ptr<std::istream> Stream) : FStream(std::move(Stream)) { ReadPage(); }

void TLineReader::ReadPage() {
    FStream->read(FPage, PageSize);
    const auto n = static_cast<size_t>(FStream->gcount());
    FNext = 0;
    FEnd = n;
    // Looking ahead, not at the stream's size: a pipe or a socket has none.
    using Traits = std::istream::traits_type;
    FEndOfStream = n < PageSize || Traits::eq_int_type(FStream->peek(), Traits::eof());
    if (FEndOfStream && FEnd > 0 && FPage[FEnd - 1] == kEof) {
        --FEnd;
    } else if (n > 0 && n < PageSize && FPage[n - 1] != kCr && FPage[n - 1] != kLf) {
        FPage[FEnd++] = kCr;  // the last line has no end of its own
    }
    // The line feed of a carriage return that ended the previous page.
    if (FEnd > 0 && FPage[0] == kLf) FNext = 1;
}

std::string TLineReader::NextLine() {
    std::string line;
    for (;;) {
        if (FNext >= FEnd) {
            if (FEndOfStream) return line;
            ReadPage();
            continue;
        }
        const char c = FPage[FNext++];
        if (c == kCr) {
            if (FNext < FEnd && FPage[FNext] == kLf) ++FNext;
            return line;
        }
        line.push_back(c);
    }
}
