/*
 * Writes dump text to a file through its own full buffer. The first write or close failure is kept
 * and reported by Close as a negated system error, so calls run Open, then Write and LineEnd, then
 * Close. TDumpLine wraps items at LastColumn and indents continuation lines. RecordedByteText
 * renders one recorded byte as itself or as a bracketed number.
 */
#include "serial/dump_file.h"

#include <cerrno>

#include "platform/sys_errors.h"

namespace {
int32_t NegatedSystemError(int err) { return -static_cast<int32_t>(SystemErrorFromErrno(err)); }
}  // namespace

TDumpFile::~TDumpFile() {
    if (F) std::fclose(F);
}

// Append adds to an existing file, and otherwise the file is truncated. setvbuf is applied before
// any write.
int32_t TDumpFile::Open(const std::string& FName, bool Append) {
    F = std::fopen(FName.c_str(), Append ? "ab" : "wb");
    if (!F) return NegatedSystemError(errno);
    std::setvbuf(F, Buffer, _IOFBF, sizeof Buffer);
    FirstErrno = 0;
    return 0;
}

void TDumpFile::Write(std::string_view Text) {
    // A short write may leave errno at zero, so EIO stands in.
    if (std::fwrite(Text.data(), 1, Text.size(), F) != Text.size() && FirstErrno == 0)
        FirstErrno = errno ? errno : EIO;
}

void TDumpFile::LineEnd() { Write("\r\n"); }

int32_t TDumpFile::Close() {
    if (std::fclose(F) != 0 && FirstErrno == 0) FirstErrno = errno ? errno : EIO;
    F = nullptr;
    return FirstErrno ? NegatedSystemError(FirstErrno) : 0;
}

TDumpLine::TDumpLine(TDumpFile& File, int Indent, int LastColumn)
    : File(File), Indent(Indent), LastColumn(LastColumn), Column(Indent) {}

void TDumpLine::Put(std::string_view Item) {
    const int width = static_cast<int>(Item.size());
    // An item that will not fit starts a new indented line. An item wider than the whole line is
    // still written as is.
    if (Column + width > LastColumn) {
        File.LineEnd();
        File.Write(std::string(Indent, ' '));
        Column = Indent;
    }
    Column += width;
    File.Write(Item);
}

std::string RecordedByteText(uint8_t C, bool InHex, bool AllHex) {
    // With InHex a space counts as unprintable and shows as [20]. For example, byte 10 becomes
    // [0A] with InHex and [10] with neither flag.
    const uint8_t lowestPrintable = InHex ? '!' : ' ';
    if (!AllHex && C >= lowestPrintable && C <= 126) return std::string(1, static_cast<char>(C));
    char text[8];
    std::snprintf(text, sizeof text, (InHex || AllHex) ? "[%02X]" : "[%u]",
                  static_cast<unsigned>(C));
    return text;
}
