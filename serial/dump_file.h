#pragma once
// The text file that the trace and the dispatch log are written into, and the
// layout rules both share.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Buffered text output with CR LF line ends on every platform. Remembers the
// first failure so that a dump can write on and report once at the end.
class TDumpFile {
public:
    TDumpFile() = default;
    TDumpFile(const TDumpFile&) = delete;
    TDumpFile& operator=(const TDumpFile&) = delete;
    ~TDumpFile();

    // Appending adds to an existing file; otherwise the file is created anew.
    // 0, or the negated system error number.
    int32_t Open(const std::string& FName, bool Append);
    void Write(std::string_view Text);
    void LineEnd();
    // 0, or the negated system error number of the first failed write or of the close.
    int32_t Close();

private:
    std::FILE* F = nullptr;
    int FirstErrno = 0;
    char Buffer[512];
};

// Puts items on lines of at most LastColumn columns. A line already holds
// Indent columns when it starts; a wrapped line starts with Indent blanks.
class TDumpLine {
public:
    TDumpLine(TDumpFile& File, int Indent, int LastColumn);
    void Put(std::string_view Item);
    // The caller has started a new line itself.
    void ResetColumn() { Column = Indent; }

private:
    TDumpFile& File;
    int Indent;
    int LastColumn;
    int Column;
};

// A recorded byte as text: itself when printable, else bracketed hex (InHex or
// AllHex) or decimal. With InHex the blank counts as unprintable too.
std::string RecordedByteText(uint8_t C, bool InHex, bool AllHex);
