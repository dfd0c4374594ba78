/*
 * Implements TStrBuf over a std::string, with 1-based positions for text operations and a 0-based
 * cursor. FMaxLen is only a recorded capacity: appends and inserts raise it, SetMaxLen and Resize
 * set it, and nothing else limits the text to it. Each operation that can shorten the text calls
 * Place, which keeps the cursor at or below the length.
 */
#include "serial/string_buffer.h"

#include <algorithm>

void TStrBuf::SetMaxLen(size_t L) {
    FMaxLen = L;
    Clear();
}

void TStrBuf::Resize(size_t L) {
    // Keeps at most L - 1 characters. Example: "hello" with Resize(3) becomes "he"; L of 0 empties
    // the text.
    FText.resize(std::min(L > 0 ? L - 1 : 0, FText.size()));
    FMaxLen = L;
    Place(static_cast<ptrdiff_t>(FCursor));
}

void TStrBuf::Grow(size_t Len) { FMaxLen = std::max(FMaxLen, Len); }

void TStrBuf::Append(std::string_view S) {
    Grow(FText.size() + S.size());
    FText.append(S);
}

void TStrBuf::AppendBuff(const char* S) {
    if (S) Append(S);
}

void TStrBuf::AppendTStrBuf(const TStrBuf& B) { Append(B.FText); }

void TStrBuf::Insert(std::string_view S, size_t Pos) {
    // Pos must name an existing character, so inserting at GetLen() + 1 is refused, and Prepend on
    // an empty buffer does nothing.
    if (Pos < 1 || Pos > FText.size()) return;
    Grow(FText.size() + S.size());
    FText.insert(Pos - 1, S);
}

void TStrBuf::Prepend(std::string_view S) { Insert(S, 1); }

void TStrBuf::Delete(size_t Index, size_t Count) {
    // erase cuts a Count that runs past the end. Example: "abcdef" with Delete(5, 10) leaves
    // "abcd".
    if (Index < 1 || Index > FText.size() || Count < 1) return;
    FText.erase(Index - 1, Count);
    Place(static_cast<ptrdiff_t>(FCursor));
}

std::string TStrBuf::Copy(size_t Index, size_t Count) const {
    if (Index < 1 || Index > FText.size() || Count < 1) return {};
    return FText.substr(Index - 1, Count);
}

size_t TStrBuf::Pos(std::string_view S) { return PosIdx(S, 1); }

// The search starts at offset Index - 1, and the cursor moves only on a hit. Example: "b" in "abc"
// returns 2 and sets the cursor to 1.
size_t TStrBuf::PosIdx(std::string_view S, size_t Index) {
    if (S.empty() || Index < 1 || Index > FText.size()) return 0;
    const size_t at = FText.find(S, Index - 1);
    if (at == std::string::npos) return 0;
    FCursor = at;
    return at + 1;
}

void TStrBuf::Assign(const TStrBuf& B) {
    FMaxLen = B.FMaxLen;
    FText = B.FText;
    FCursor = B.FCursor;
}

void TStrBuf::Clear() {
    FText.clear();
    FCursor = 0;
}

void TStrBuf::SetLen(size_t L) {
    if (L > FText.size()) return;
    FText.resize(L);
    Place(static_cast<ptrdiff_t>(FCursor));
}

char TStrBuf::GetChar(size_t I) const { return I < FText.size() ? FText[I] : '\0'; }

void TStrBuf::SetChar(size_t I, char C) {
    if (I >= FText.size()) return;
    if (C == '\0')
        SetLen(I);
    else
        FText[I] = C;
}

void TStrBuf::Place(ptrdiff_t Index) {
    // The cursor is clamped to [0, length], so it may sit one past the last character, where
    // GetCurChar gives '\0'.
    FCursor = static_cast<size_t>(std::clamp<ptrdiff_t>(Index, 0, static_cast<ptrdiff_t>(FText.size())));
}

// P is 1-based. GotoPos(0), and Last on an empty text, both give -1, which clamps to 0.
void TStrBuf::GotoPos(size_t P) { Place(static_cast<ptrdiff_t>(P) - 1); }
void TStrBuf::First() { Place(0); }
void TStrBuf::Last() { Place(static_cast<ptrdiff_t>(FText.size()) - 1); }
void TStrBuf::Next() { MoveBy(1); }
void TStrBuf::Prev() { MoveBy(-1); }
void TStrBuf::MoveBy(ptrdiff_t N) { Place(static_cast<ptrdiff_t>(FCursor) + N); }
char TStrBuf::GetCurChar() const { return GetChar(FCursor); }
