#pragma once
// A growable text buffer with a cursor. Positions given to its operations
// count from 1 unless a comment says otherwise; an operation given a
// position outside the text does nothing (or gives "" or 0).
#include <cstddef>
#include <string>
#include <string_view>

class TStrBuf {
public:
    explicit TStrBuf(size_t MaxLen = 0) : FMaxLen(MaxLen) {}

    // A new capacity; the text becomes empty in every case.
    void SetMaxLen(size_t L);
    // A new capacity L keeping the first L - 1 characters at most.
    void Resize(size_t L);

    // These grow the capacity to the new length when needed.
    void Append(std::string_view S);
    void AppendBuff(const char* S);  // zero-terminated; nullptr appends nothing
    void AppendTStrBuf(const TStrBuf& B);
    void Insert(std::string_view S, size_t Pos);  // before Pos, 1 <= Pos <= GetLen()
    void Prepend(std::string_view S);

    void Delete(size_t Index, size_t Count);
    // At most Count characters from Index on.
    std::string Copy(size_t Index, size_t Count) const;
    // Where S first stands (from Index on), 0 when nowhere; the cursor moves to it.
    size_t Pos(std::string_view S);
    size_t PosIdx(std::string_view S, size_t Index);

    // Capacity, text and cursor of B.
    void Assign(const TStrBuf& B);
    void Clear();
    void SetLen(size_t L);  // cuts the text to L characters

    // The character at the 0-based index I; 0 past the text. Setting 0 ends the text there.
    char GetChar(size_t I) const;
    void SetChar(size_t I, char C);

    // The cursor stays on the text or just after it.
    void GotoPos(size_t P);
    void First();
    void Last();
    void Next();
    void Prev();
    void MoveBy(ptrdiff_t N);
    char GetCurChar() const;

    size_t GetLen() const { return FText.size(); }
    size_t GetMaxLen() const { return FMaxLen; }
    size_t GetBuffLen() const { return FMaxLen + 1; }

private:
    void Grow(size_t Len);
    void Place(ptrdiff_t Index);

    size_t FMaxLen;
    std::string FText;
    size_t FCursor = 0;  // 0-based
};
